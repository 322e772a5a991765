// The pixel probe below the canvas (web/probe.html): the pixel the reader
// points at (with the mouse, a touch, or a crosshair moved by the keyboard)
// is read back from the GPU stage by stage and set beside the model's
// prediction by the program's side (web/pixel_probe.cpp); the panel shows
// both and says where they differ by more than the tests allow.
//
// The read-back waits for the GPU, so it is made only when the reader asks,
// at most four times a second (the last pixel asked for always among them),
// and never by a frame: a cube that turns on under a still pointer keeps the
// numbers of the frame they were read from, whose angle the panel names.
// After web/explorer.js, whose view it reads.
(function () {
  var page = bumpmapPage;
  page.probeReading = null;  // the last answer, for whoever checks it
  page.probeCount = 0;

  var canvas = document.getElementById('canvas');
  var summary = document.getElementById('probe-summary');
  var table = document.getElementById('probe-table');
  var rows = document.getElementById('probe-rows');
  var running = false;

  // The pixel last asked for, bottom row 0, and the crosshair's state.
  var wanted = null;
  var crosshair = null;
  var interval = 250;  // ms between two read-backs at the most
  var probedAt = -Infinity, timer = null;

  function ask(x, y) {
    wanted = {
      x: Math.min(canvas.width - 1, Math.max(0, x)),
      y: Math.min(canvas.height - 1, Math.max(0, y)),
    };
    if (crosshair) placeCrosshair();
    if (timer !== null) return;
    timer = setTimeout(probe, Math.max(0, probedAt + interval - performance.now()));
  }

  function probe() {
    timer = null;
    if (!running || page.contextLost || wanted === null) return;
    probedAt = performance.now();
    var answer = bumpmapLatin1(Module['_bumpmapProbe'](wanted.x, wanted.y, canvas.width, canvas.height));
    page.probeCount += 1;
    var reading = JSON.parse(answer);
    page.probeReading = reading;
    show(reading);
  }

  // Where an event on the canvas points: its pixel, bottom row 0.
  function pixelOf(event) {
    var box = canvas.getBoundingClientRect();
    return {
      x: Math.floor((event.clientX - box.left) * canvas.width / box.width),
      y: canvas.height - 1 - Math.floor((event.clientY - box.top) * canvas.height / box.height),
    };
  }

  // Numbers as the panel writes them.
  function fixed(value, digits) { return (Math.abs(value) < 0.5 * Math.pow(10, -digits) ? 0 : value).toFixed(digits); }
  function bytesText(bytes, digits) { return bytes.map(function (b) { return fixed(b, digits); }).join(' '); }
  // A biased colour's vector: 2 b / 255 - 1 a channel.
  function unbiased(bytes) { return bytes.map(function (b) { return 2 * b / 255 - 1; }); }
  function vectorText(vector) { return '(' + vector.map(function (v) { return fixed(v, 3); }).join(', ') + ')'; }
  function length(vector) { return Math.sqrt(vector.reduce(function (sum, v) { return sum + v * v; }, 0)); }
  function dot3Of(a, b) {
    var sum = 0;
    for (var k = 0; k < 3; ++k) sum += (a[k] / 255 - 0.5) * (b[k] / 255 - 0.5);
    return 4 * sum;
  }

  var faceNames = ['front (z = +1)', 'back (z = \u22121)', 'top (y = +1)', 'bottom (y = \u22121)',
                   'right (x = +1)', 'left (x = \u22121)'];

  // How far the GPU's bytes are from the model's, against the tolerance
  // (one or one a channel): the largest excess, or 0 when within it.
  function excess(gpu, model, tolerance) {
    var worst = 0;
    for (var k = 0; k < gpu.length; ++k) {
      var allowed = Array.isArray(tolerance) ? tolerance[k] : tolerance;
      var off = Math.abs(gpu[k] - model[k]);
      if (off > allowed) worst = Math.max(worst, off);
    }
    return worst;
  }

  function addRow(what, gpu, model, agreement) {
    var row = document.createElement('tr');
    var header = document.createElement('th');
    header.scope = 'row';
    header.textContent = what;
    row.appendChild(header);
    [gpu, model, agreement].forEach(function (text) {
      var cell = document.createElement('td');
      cell.textContent = text;
      row.appendChild(cell);
    });
    if (/^no\b/.test(agreement)) row.className = 'differs';
    rows.appendChild(row);
  }

  // The rows compared: what each reads on the GPU, what the model says, in
  // bytes, and the tolerance the tests allow there.
  function comparisons(gpu, model) {
    var t = model.tolerance;
    return [
      { key: 'normal', what: 'Unit 0: the normal-map texel', gpu: gpu.normal, model: model.normal, tolerance: t.normal, vector: true },
      { key: 'light', what: 'Unit 1: the cube map\u2019s texel, the light\u2019s direction', gpu: gpu.light, model: model.light, tolerance: t.light, vector: true },
      { key: 'dot3', what: 'DOT3 after clamping (units 0 and 1)', gpu: [gpu.dot3], model: [model.dot3 * 255], tolerance: t.dot3, term: true },
      { key: 'colour', what: 'Unit 2: the colour texel', gpu: gpu.colour, model: model.colour, tolerance: t.colour },
      { key: 'final', what: 'The pixel', gpu: gpu.final, model: model.final, tolerance: t.final },
      { key: 'lightColour', what: 'Without the cube map: the interpolated light vector', gpu: gpu.lightColour, model: model.lightColour, tolerance: t.lightColour, vector: true, length: true },
      { key: 'interpolatedDot3', what: 'Without the cube map: DOT3 after clamping', gpu: [gpu.interpolatedDot3], model: [model.interpolatedDot3 * 255], tolerance: t.interpolatedDot3, term: true },
    ];
  }

  function valueText(c, bytes, digits) {
    if (c.term) return fixed(bytes[0], digits) + ' = ' + fixed(bytes[0] / 255, 3);
    var text = bytesText(bytes, digits);
    if (c.vector) {
      var vector = unbiased(bytes);
      text += ' = ' + vectorText(vector);
      if (c.length) text += ', length ' + fixed(length(vector), 3);
    }
    return text;
  }

  function show(reading) {
    if (reading.error) {
      table.hidden = true;
      summary.textContent = 'The probe cannot read this pixel: ' + reading.error + '.';
      return;
    }
    var gpu = reading.gpu, model = reading.model;
    var where = 'Pixel (' + reading.x + ', ' + reading.y + ') of the frame at ' + fixed(reading.angle, 1) + '\u00b0';
    rows.textContent = '';
    var modelFace = model.face < 0 ? 'the background' : 'face ' + model.face + ', ' + faceNames[model.face] +
      ', at s ' + fixed(model.s, 3) + ', t ' + fixed(model.t, 3);
    var edge = model.nearEdge;
    var sameWhere = gpu.cube === (model.face >= 0);
    var differing = [];
    if (!sameWhere && !edge) differing.push('where the pixel is');
    addRow('Where', gpu.cube ? 'the cube' : 'the background (the clear colour)', modelFace,
           edge ? 'not compared at an edge' : sameWhere ? 'yes' : 'no');
    if (!gpu.cube && model.face < 0) {
      table.hidden = false;
      summary.textContent = where + ': the background, which the cube does not cover.';
      return;
    }
    if (model.face >= 0) {
      var l = model.lightVector;
      addRow('The light vector, along T, B, N', 'interpolated on the GPU, not read', vectorText(l) +
             ', length ' + fixed(length(l), 3), '');
    }
    comparisons(gpu, model).forEach(function (c) {
      if (model.face < 0 || !gpu.cube) {
        addRow(c.what, gpu.cube ? valueText(c, c.gpu, 0) : '', model.face < 0 ? '' : valueText(c, c.model, 1), '');
        return;
      }
      var off = excess(c.gpu, c.model, c.tolerance);
      var agreement = edge ? 'not compared at an edge' : off === 0 ? 'yes'
        : 'no: ' + fixed(off, 1) + ' apart, ' + fixed(Array.isArray(c.tolerance) ? Math.max.apply(null, c.tolerance) : c.tolerance, 1) + ' allowed';
      if (!edge && off > 0) differing.push(c.what);
      addRow(c.what, valueText(c, c.gpu, 0), valueText(c, c.model, 1), agreement);
      if (c.key === 'light') {
        addRow('DOT3 before clamping, 4 \u00b7 ((light \u2212 \u00bd) \u00b7 (normal \u2212 \u00bd))',
               fixed(dot3Of(gpu.light, gpu.normal), 3) + ', of the bytes above', fixed(model.dot3Unclamped, 3), '');
      }
      if (c.key === 'lightColour') {
        addRow('Without the cube map: DOT3 before clamping', fixed(dot3Of(gpu.lightColour, gpu.normal), 3) +
               ', of the bytes above', fixed(model.interpolatedDot3Unclamped, 3), '');
      }
    });
    table.hidden = false;
    var said = where + (model.face >= 0 ? ', ' + modelFace : '') + ': the pixel ' + bytesText(gpu.final, 0);
    if (edge) said += '; at the edge of a face, where the rasterizer decides which face the pixel takes, so nothing is compared.';
    else if (differing.length === 0) said += '; every value agrees with the model.';
    else said += '; ' + differing.length + (differing.length === 1 ? ' value differs' : ' values differ') +
      ' from the model beyond what the tests allow: ' + differing.join(', ') + '.';
    summary.textContent = said;
    reading.differing = differing;
    reading.edge = edge;
  }

  // The keyboard's crosshair: a mark over the canvas (the page's, not the
  // picture's: nothing is drawn into the frame).
  function placeCrosshair() {
    var box = canvas.getBoundingClientRect();
    var x = box.left + window.scrollX + (wanted.x + 0.5) * box.width / canvas.width;
    var y = box.top + window.scrollY + (canvas.height - wanted.y - 0.5) * box.height / canvas.height;
    crosshair.style.left = (x - 8) + 'px';
    crosshair.style.top = (y - 8) + 'px';
  }

  function toggleCrosshair() {
    if (crosshair) {
      crosshair.remove();
      crosshair = null;
      return;
    }
    crosshair = document.createElement('div');
    crosshair.id = 'crosshair';
    crosshair.setAttribute('aria-hidden', 'true');
    crosshair.style.cssText = 'position:absolute;width:17px;height:17px;pointer-events:none;' +
      'background:linear-gradient(#ff40ff,#ff40ff) center/1px 100% no-repeat,' +
      'linear-gradient(#ff40ff,#ff40ff) center/100% 1px no-repeat;';
    document.body.appendChild(crosshair);
    if (wanted === null) ask(Math.floor(canvas.width / 2), Math.floor(canvas.height / 2));
    else ask(wanted.x, wanted.y);
  }

  var steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };

  function setUp(programRuns) {
    if (!programRuns) {
      summary.textContent = 'The program does not run, so there is no pixel to read.';
      return;
    }
    running = true;
    // Reached with Tab, and named for what it does there.
    canvas.tabIndex = 0;
    canvas.setAttribute('aria-describedby', 'probe-help');
    canvas.style.cursor = 'crosshair';
    canvas.addEventListener('pointermove', function (event) {
      if (event.pointerType === 'touch') return;  // a finger's drag scrolls the page
      var at = pixelOf(event);
      ask(at.x, at.y);
    });
    canvas.addEventListener('pointerdown', function (event) {
      var at = pixelOf(event);
      ask(at.x, at.y);
    });
    canvas.addEventListener('keydown', function (event) {
      if (event.key === 'c' || event.key === 'C') {
        toggleCrosshair();
        event.preventDefault();
        return;
      }
      if (event.key === 'Escape' && crosshair) {
        toggleCrosshair();
        return;
      }
      var step = steps[event.key];
      if (!step || !crosshair) return;
      var by = event.shiftKey ? 10 : 1;
      ask(wanted.x + step[0] * by, wanted.y + step[1] * by);
      event.preventDefault();  // the page does not scroll under the crosshair
    });
    window.addEventListener('resize', function () { if (crosshair) placeCrosshair(); });
    summary.textContent = 'Point at the picture to read a pixel.';
  }

  page.afterStartup.push(setUp);
  // A pixel asked for while the context was away is read once it is back.
  page.afterContextRestored.push(function () { if (wanted !== null) ask(wanted.x, wanted.y); });
})();
