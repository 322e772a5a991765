// The page around the program (index.html): the canvas it draws in, the
// console area that shows what it writes, the pictures it reads at start,
// and what the page shows when it ends. Put in front of the module's own
// script by the link (--pre-js), so it shares that script's scope.

// The program's bytes are ISO 8859-1 text, as at the desktop's console: each
// byte is one character (the confirmation line's ø is the byte 0xF8). Its
// message box and its title are read the same way.
function bumpmapLatin1(pointer) {
  var text = '';
  for (var i = pointer; HEAPU8[i] !== 0; ++i) text += String.fromCharCode(HEAPU8[i]);
  return text;
}

var bumpmapPage = (function () {
  var consoleArea = document.getElementById('console');
  var status = document.getElementById('status');

  // Every byte is shown as it arrives, whether or not a line end follows:
  // the messages of a failed start-up have none. Standard error keeps a
  // colour of its own. The module hands the bytes over signed.
  function write(stream, byte) {
    if (byte === null || byte === undefined) return;
    byte &= 0xff;
    var last = consoleArea.lastChild;
    if (!last || last.className !== stream) {
      last = document.createElement('span');
      last.className = stream;
      consoleArea.appendChild(last);
    }
    last.textContent += String.fromCharCode(byte);
  }

  function setStatus(text, exitStatus) {
    status.textContent = text;
    if (exitStatus !== undefined) status.dataset.exitStatus = String(exitStatus);
  }

  // Lines about the pictures' downloads, below the status line, one for
  // each picture while it downloads and one for each that went wrong.
  var loading = document.getElementById('loading');
  function loadingLine(name) {
    var line = document.createElement('p');
    line.dataset.picture = name;
    loading.appendChild(line);
    return line;
  }
  function bytes(count) { return count.toLocaleString('en-US'); }

  // A download that nothing reaches for this long (in seconds) is given up,
  // and the picture is missing. A script that runs before the page's own may
  // set window.bumpmapDownloadTimeout to wait less, as the tests do.
  var downloadTimeout = window.bumpmapDownloadTimeout || 30;

  // One picture's bytes, or null when it cannot be had; its line says what
  // the page waits for while it downloads, and why it went without.
  function download(name) {
    var address = new URL(name, location.href).href;
    var line = loadingLine(name);
    line.textContent = name + ': waiting for ' + address + '\u2026';
    var controller = new AbortController();
    var timedOut = false;
    var timer;
    function waitAgain() {
      clearTimeout(timer);
      timer = setTimeout(function () { timedOut = true; controller.abort(); },
                         downloadTimeout * 1000);
    }
    waitAgain();
    var expected = null, arrived = 0;
    function fail(text) {
      clearTimeout(timer);
      line.textContent = name + ': ' + text;
      line.className = 'failed';
      return null;
    }
    return fetch(name, { cache: 'no-store', signal: controller.signal }).then(function (response) {
      if (!response.ok) {
        return fail(address + ' answered ' + response.status +
                    (response.statusText ? ' ' + response.statusText : '') + '.');
      }
      var length = response.headers.get('Content-Length');
      if (length !== null && /^[0-9]+$/.test(length)) expected = Number(length);
      var reader = response.body.getReader();
      var chunks = [];
      function show() {
        line.textContent = name + ': ' + bytes(arrived) +
          (expected !== null ? ' of ' + bytes(expected) : '') + ' bytes arrived';
      }
      show();
      function next() {
        return reader.read().then(function (part) {
          if (part.done) return null;
          waitAgain();
          chunks.push(part.value);
          arrived += part.value.length;
          show();
          return next();
        });
      }
      return next().then(function () {
        if (expected !== null && arrived < expected) throw new Error('short');
        clearTimeout(timer);
        line.remove();
        var all = new Uint8Array(arrived), at = 0;
        chunks.forEach(function (chunk) { all.set(chunk, at); at += chunk.length; });
        return all;
      });
    }).catch(function (error) {
      if (line.className === 'failed') return null;
      if (timedOut) {
        return fail('nothing arrived from ' + address + ' for ' +
                    downloadTimeout +
                    ' s: the download timed out, and the picture is taken as missing.');
      }
      if (expected !== null && arrived < expected) {
        return fail('the download from ' + address + ' was cut short: ' + bytes(arrived) + ' of ' +
                    bytes(expected) + ' bytes arrived. Reload the page to try again.');
      }
      return fail('the download from ' + address + ' failed after ' + bytes(arrived) +
                  ' bytes (' + error.message + ').');
    });
  }

  // The pictures are read from the served folder, each into the module's
  // file system under its own name, before main runs: a picture that is not
  // there is left out, and the program finds it missing, as on the desktop.
  // One of the reader's own pictures (see ownPictures) stands in for the
  // served one. The downloads begin as this script runs, while the module's
  // WebAssembly is still being fetched and compiled (fetchPictures); the
  // module waits for them only once it is ready to run (writePictures).
  var picturesArriving = null;
  function fetchPictures() {
    var names = (document.body.dataset.pictures || '').split(' ').filter(Boolean);
    if (names.length === 0) return;
    picturesArriving = Promise.all(names.map(function (name) {
      var own = ownPictures.take(name);
      return (own !== null ? Promise.resolve(own) : download(name)).then(function (bytes) {
        return { name: name, bytes: bytes };
      });
    }));
  }
  function writePictures() {
    if (picturesArriving === null) return;
    addRunDependency('pictures');
    picturesArriving.then(function (pictures) {
      pictures.forEach(function (picture) {
        if (picture.bytes === null) return;
        var folder = picture.name.substring(0, picture.name.lastIndexOf('/'));
        if (folder) FS.mkdirTree(folder);
        FS.writeFile(picture.name, picture.bytes);
      });
      removeRunDependency('pictures');
    });
  }

  // The reader's own pictures, chosen in the explorer: the page starts again
  // with the chosen one read in place of the served one, kept for the tab
  // (sessionStorage) until the reader asks for the page's pictures again.
  var ownPictures = (function () {
    var prefix = 'bumpmap-own-picture:';
    function key(name) { return prefix + name; }
    return {
      names: function () {
        var names = [];
        for (var i = 0; i < sessionStorage.length; ++i) {
          var k = sessionStorage.key(i);
          if (k.indexOf(prefix) === 0) names.push(k.substring(prefix.length));
        }
        return names;
      },
      take: function (name) {
        var kept = sessionStorage.getItem(key(name));
        if (kept === null) return null;
        var entry = JSON.parse(kept);
        var text = atob(entry.bytes), data = new Uint8Array(text.length);
        for (var i = 0; i < text.length; ++i) data[i] = text.charCodeAt(i);
        loadingLine(name).textContent = name + ': your own picture, ' + entry.file + ', ' +
          bytes(data.length) + ' bytes';
        return data;
      },
      keep: function (name, file, bytes) {
        var text = '';
        for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        sessionStorage.setItem(key(name), JSON.stringify({ file: file, bytes: btoa(text) }));
      },
      forget: function () {
        ownPictures.names().forEach(function (name) { sessionStorage.removeItem(key(name)); });
      },
    };
  })();

  // The pixels of the frame just drawn, read back at once (the canvas keeps
  // no frame once it is shown): its RGBA bytes, bottom row first, in base64.
  function readBack() {
    var gl = Module.ctx;
    var width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
    var rgba = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    var text = '';
    for (var i = 0; i < rgba.length; i += 0x8000) text += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
    return { width: width, height: height, rgba: btoa(text) };
  }

  var page = { still: null };

  // The view, as the explorer's controls and the page's address hold it:
  // the stage shown, turning or held at an angle, and the light's x and y in
  // the eye's coordinates.
  var stages = ['final', 'normal', 'light', 'dot3'];
  var stageTexts = {
    final: 'The complete frame: unit 2 multiplies the DOT3 term by the colour picture. ' +
      'With the plain white picture this is N \u00b7 L itself, brightest where a normal points at the light.',
    normal: 'Unit 0 alone: the normal map on the faces, tangent-space normals stored biased ' +
      '(red along T, green along B, blue along N). Flat tile tops are the pale blue of a normal straight along N.',
    light: 'Unit 1 alone: its sample of the normalization cube map at the interpolated light vector, ' +
      'the unit direction to the light at each pixel in the face\u2019s frame (red T, green B, blue N).',
    dot3: 'Units 0 and 1: the DOT3 combiner forms 4 \u00b7 ((light \u2212 \u00bd) \u00b7 (normal \u2212 \u00bd)), ' +
      'N \u00b7 L clamped to [0, 1]: the diffuse term before the colour picture.',
  };
  var view = { stage: 'final', turning: true, angle: 0, x: -2, y: 0 };
  var programLight = { x: -2, y: 0 };
  var running = false;
  var contextLost = false, lostTimer = null;

  // The address's view: stage=final|normal|light|dot3, angle=DEGREES,
  // light=X,Y, and play. A stage or an angle holds the view (at the stage
  // pictures' angle when none is given), as the test entry's stills
  // ?stage=final and ?stage=light always have; play turns it. Answers
  // whether the address asks for anything but the program's own frame.
  function viewFromAddress() {
    var query = new URLSearchParams(location.search);
    var held = false, changed = false;
    var stage = query.get('stage');
    if (stages.indexOf(stage) >= 0) {
      view.stage = stage;
      held = true;
    }
    var angle = query.has('angle') ? Number(query.get('angle')) : NaN;
    if (isFinite(angle)) held = true;
    // The program's own angles stay below ten turns; others are brought
    // into one, so that the cube can turn on from them.
    if (isFinite(angle) && !(angle >= 0 && angle < 3600)) angle = ((angle % 360) + 360) % 360;
    view.angle = isFinite(angle) ? angle : Module['_bumpmapStageAngle']();
    var light = /^(-?[0-9.]+),(-?[0-9.]+)$/.exec(query.get('light') || '');
    if (light && isFinite(Number(light[1])) && isFinite(Number(light[2]))) {
      // Where the sliders reach.
      view.x = Math.min(6, Math.max(-6, Number(light[1])));
      view.y = Math.min(6, Math.max(-6, Number(light[2])));
      changed = true;
    }
    if (query.has('play')) held = false;
    view.turning = !held;
    return held || changed;
  }

  function addressOfView() {
    var query = [];
    if (!view.turning || view.stage !== 'final') query.push('stage=' + view.stage);
    if (!view.turning) query.push('angle=' + Number(view.angle.toFixed(2)));
    else if (view.stage !== 'final') query.push('play');
    if (view.x !== programLight.x || view.y !== programLight.y) query.push('light=' + view.x + ',' + view.y);
    return location.pathname + (query.length ? '?' + query.join('&') : '');
  }

  function element(id) { return document.getElementById(id); }

  function showAngle() {
    var shown = ((view.angle % 360) + 360) % 360;
    element('angle').value = shown;
    element('angle-value').textContent = shown.toFixed(1);
  }

  function showControls() {
    if (!element('explorer')) return;
    document.querySelectorAll('#explorer input[name=stage]').forEach(function (radio) {
      radio.checked = radio.value === view.stage;
    });
    element('stage-text').textContent = stageTexts[view.stage];
    element('play').textContent = view.turning ? 'Pause' : 'Play';
    element('play').setAttribute('aria-pressed', String(view.turning));
    showAngle();
    element('light-x').value = view.x;
    element('light-y').value = view.y;
    element('light-x-value').textContent = view.x.toFixed(1);
    element('light-y-value').textContent = view.y.toFixed(1);
    element('share').href = addressOfView();
  }

  // Hands the view to the program's side (web/explorer.cpp). A held view is
  // drawn at once, and its exact pixels are kept for whoever checks them.
  function showView() {
    if (!running) return;
    Module['_bumpmapShowView'](stages.indexOf(view.stage), view.turning ? 1 : 0, view.angle, view.x, view.y);
    if (!view.turning && !contextLost) page.still = readBack();
    if (element('explorer')) writeAddress();
    showControls();
  }

  // The address follows the view at most four times a second, the last
  // change always among them: browsers refuse a page that rewrites its
  // address at a slider's pace.
  var addressWritten = 0, addressTimer = null;
  function writeAddress() {
    if (addressTimer !== null) return;
    var wait = Math.max(0, addressWritten + 250 - performance.now());
    function write() {
      addressTimer = null;
      addressWritten = performance.now();
      history.replaceState(null, '', addressOfView());
    }
    if (wait === 0) write();
    else addressTimer = setTimeout(write, wait);
  }

  // The held view drawn again and read back, for the tests.
  page.capture = function () {
    showView();
    return page.still;
  };

  function setUpExplorer() {
    if (!element('explorer')) return;
    element('explorer').addEventListener('submit', function (event) { event.preventDefault(); });
    document.querySelectorAll('#explorer input[name=stage]').forEach(function (radio) {
      radio.addEventListener('change', function () {
        if (!radio.checked) return;
        view.stage = radio.value;
        showView();
      });
    });
    element('play').addEventListener('click', function () {
      view.turning = !view.turning;
      if (!view.turning) view.angle = Module['_bumpmapAngle']();
      showView();
    });
    element('angle').addEventListener('input', function () {
      view.turning = false;
      view.angle = Number(element('angle').value);
      showView();
    });
    ['x', 'y'].forEach(function (axis) {
      element('light-' + axis).addEventListener('input', function () {
        view[axis] = Number(element('light-' + axis).value);
        showView();
      });
    });
    element('light-reset').addEventListener('click', function () {
      view.x = programLight.x;
      view.y = programLight.y;
      showView();
    });
    // While it turns, the slider follows the angle.
    setInterval(function () {
      if (!running || !view.turning || contextLost) return;
      view.angle = Module['_bumpmapAngle']();
      showAngle();
    }, 250);
  }

  // The reader's own pictures: the page starts again with the chosen one.
  // They work even when the program could not start, so that a bad picture
  // can be replaced.
  function setUpOwnPictures() {
    if (!element('explorer')) return;
    [['own-colour', 'Data/white.bmp'], ['own-normals', 'Data/normal3.bmp']].forEach(function (pair) {
      element(pair[0]).addEventListener('change', function () {
        var file = element(pair[0]).files[0];
        if (!file) return;
        file.arrayBuffer().then(function (data) {
          try {
            ownPictures.keep(pair[1], file.name, new Uint8Array(data));
          } catch (error) {
            loadingLine(pair[1]).textContent = file.name + ': too large for the page to keep (' + error.message + ').';
            return;
          }
          location.reload();
        });
      });
    });
    element('own-reset').hidden = ownPictures.names().length === 0;
    element('own-reset').addEventListener('click', function () {
      ownPictures.forget();
      location.reload();
    });
  }

  // After the program's start-up: the view the address asks for (the
  // program's own frame unless it asks for another), and the controls.
  function startExplorer() {
    setUpOwnPictures();
    if (ABORT || EXITSTATUS || !Module['_bumpmapShowView']) {
      document.querySelectorAll('#explorer fieldset').forEach(function (set, i) {
        if (i < 3) set.disabled = true;
      });
      return;
    }
    programLight = { x: Module['_bumpmapLightX'](), y: Module['_bumpmapLightY']() };
    view.x = programLight.x;
    view.y = programLight.y;
    running = true;
    if (viewFromAddress()) showView();
    else showControls();
    setUpExplorer();
    watchContext();
  }

  // A WebGL context the browser takes away (its GPU process restarted, its
  // driver reset, too many contexts open) is asked back, and while it is
  // away nothing is drawn. Given back, it is empty: the program's side makes
  // again what it held, and the cube turns on from where it was.
  // How long (in seconds) the page waits for a lost context before it asks
  // for a reload; window.bumpmapContextGiveUp, set before the page's own
  // scripts run, shortens it for the tests.
  var contextGiveUp = window.bumpmapContextGiveUp || 5;
  function watchContext() {
    var canvas = Module['canvas'];
    canvas.addEventListener('webglcontextlost', function (event) {
      event.preventDefault();  // without it the browser never gives it back
      if (contextLost) return;
      contextLost = true;
      Module['_bumpmapContextLost']();
      setStatus('The WebGL context was lost: the page waits for the browser to give it back.');
      lostTimer = setTimeout(function () {
        setStatus('The browser has not given the WebGL context back. Reload the page to start the program again.');
      }, contextGiveUp * 1000);
    });
    canvas.addEventListener('webglcontextrestored', function () {
      if (!contextLost) return;
      clearTimeout(lostTimer);
      contextLost = false;
      if (!Module['_bumpmapContextRestored'](canvas.width, canvas.height)) {
        setStatus('The pictures could not be made again in the new WebGL context. Reload the page.');
        return;
      }
      setStatus('Running.');
      if (!view.turning) showView();
    });
  }

  page.write = write;
  page.setStatus = setStatus;
  page.writePictures = writePictures;
  page.startExplorer = startExplorer;
  page.readBack = readBack;
  fetchPictures();
  return page;
})();

Module['canvas'] = document.getElementById('canvas');
// There is no console input: a read finds the end of input at once, and the
// browser's prompt() box never opens.
Module['stdin'] = function () { return null; };
Module['stdout'] = function (byte) { bumpmapPage.write('stdout', byte); };
Module['stderr'] = function (byte) { bumpmapPage.write('stderr', byte); };
Module['preRun'] = [bumpmapPage.writePictures];
Module['postRun'] = [function () {
  if (!ABORT) bumpmapPage.setStatus('Running.');
  bumpmapPage.startExplorer();
}];
Module['onExit'] = function (status) {
  bumpmapPage.setStatus('The program ended with status ' + status + '.', status);
};
window.bumpmapPage = bumpmapPage;
