// The explorer beside the program's canvas (web/explorer.html): the view as
// its controls and the page's address hold it, handed to the program's side
// (web/explorer.cpp), which draws it. The view is the stage shown, turning or
// held at an angle, and the light's x and y in the eye's coordinates. A held
// view's pixels are kept in bumpmapPage.still for whoever checks them.
// After web/read_back.js and web/context_loss.js, which it uses.
(function () {
  var page = bumpmapPage;
  page.still = null;

  function element(id) { return document.getElementById(id); }

  // The stages, one choice each, as web/page.cmake writes them from the
  // facts: a radio's value is the word that names the stage in the address,
  // its data-number the number the program's side knows it by (0 is the
  // program's own frame), its data-text what the stage shows.
  var stages = Object.create(null);
  document.querySelectorAll('#view-stage input[name=stage]').forEach(function (radio) {
    stages[radio.value] = radio;
  });
  var ownStage = document.querySelector('#view-stage input[data-number="0"]').value;

  // The light at start and after "Put the light back" is the program's, and
  // the view's light starts there (both asked of the program at start-up).
  var view = { stage: ownStage, turning: true, angle: 0, x: 0, y: 0, frames: false, vectors: false };
  var programLight = { x: 0, y: 0 };
  var running = false;

  // The address's view: stage=WORD (a stage's word), angle=DEGREES,
  // light=X,Y, play, and the lines over the cube, frames and vectors. A
  // stage or an angle holds the view (at the stage pictures' angle when none
  // is given: the page's tests take their stills of the program's frame so);
  // play turns it. Answers whether the address asks for anything but the
  // program's own frame.
  function viewFromAddress() {
    var query = new URLSearchParams(location.search);
    var held = false, changed = false;
    var stage = query.get('stage');
    if (stage !== null && stage in stages) {
      view.stage = stage;
      held = true;
    }
    var angle = query.has('angle') ? Number(query.get('angle')) : NaN;
    if (isFinite(angle)) held = true;
    // The program's own angles stay below the bound it wraps them at; others
    // are brought into one turn, so that the cube can turn on from them.
    if (isFinite(angle) && !(angle >= 0 && angle < Module['_bumpmapAngleWrap']())) {
      angle = ((angle % 360) + 360) % 360;
    }
    view.angle = isFinite(angle) ? angle : Module['_bumpmapStageAngle']();
    var light = /^(-?[0-9.]+),(-?[0-9.]+)$/.exec(query.get('light') || '');
    if (light && isFinite(Number(light[1])) && isFinite(Number(light[2]))) {
      view.x = withinSlider('light-x', Number(light[1]));
      view.y = withinSlider('light-y', Number(light[2]));
      changed = true;
    }
    if (query.has('play')) held = false;
    view.turning = !held;
    view.frames = query.has('frames');
    view.vectors = query.has('vectors');
    return held || changed || view.frames || view.vectors;
  }

  // The other controls' parts of the address (the workshop's settings):
  // functions answering a list of 'name=value' words, and what they call
  // when theirs changes.
  page.addressParts = [];
  page.addressChanged = function () {
    writeAddress();
    element('share').href = addressOfView();
  };

  // A value brought within where the slider `id` reaches.
  function withinSlider(id, value) {
    return Math.min(Number(element(id).max), Math.max(Number(element(id).min), value));
  }

  function addressOfView() {
    var query = [];
    if (!view.turning || view.stage !== ownStage) query.push('stage=' + view.stage);
    if (!view.turning) query.push('angle=' + Number(view.angle.toFixed(2)));
    else if (view.stage !== ownStage) query.push('play');
    if (view.x !== programLight.x || view.y !== programLight.y) query.push('light=' + view.x + ',' + view.y);
    if (view.frames) query.push('frames');
    if (view.vectors) query.push('vectors');
    page.addressParts.forEach(function (part) { query = query.concat(part()); });
    // Whole, from the page's own: a path that begins with // (an address
    // typed with one slash too many) would otherwise read as another host.
    var address = new URL(location.href);
    address.search = query.length ? '?' + query.join('&') : '';
    address.hash = '';
    return address.href;
  }

  function showAngle() {
    var shown = ((view.angle % 360) + 360) % 360;
    element('angle').value = shown;
    element('angle-value').textContent = shown.toFixed(1);
  }

  function showControls() {
    stages[view.stage].checked = true;
    element('stage-text').textContent = stages[view.stage].dataset.text;
    element('play').textContent = view.turning ? 'Pause' : 'Play';
    element('play').setAttribute('aria-pressed', String(view.turning));
    showAngle();
    element('light-x').value = view.x;
    element('light-y').value = view.y;
    element('light-x-value').textContent = view.x.toFixed(1);
    element('light-y-value').textContent = view.y.toFixed(1);
    element('frames').checked = view.frames;
    element('light-vectors').checked = view.vectors;
    element('share').href = addressOfView();
  }

  // Hands the view to the program's side. A held view is drawn at once, and
  // its exact pixels are kept.
  function showView() {
    if (!running) return;
    Module['_bumpmapShowLines'](view.frames ? 1 : 0, view.vectors ? 1 : 0);
    Module['_bumpmapShowView'](Number(stages[view.stage].dataset.number), view.turning ? 1 : 0, view.angle,
                               view.x, view.y);
    if (!view.turning && !page.contextLost) page.still = page.readBack();
    writeAddress();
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

  function setUpControls() {
    element('explorer').addEventListener('submit', function (event) { event.preventDefault(); });
    document.querySelectorAll('#view-stage input[name=stage]').forEach(function (radio) {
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
    [['frames', 'frames'], ['light-vectors', 'vectors']].forEach(function (pair) {
      element(pair[0]).addEventListener('change', function () {
        view[pair[1]] = element(pair[0]).checked;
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
      if (!running || !view.turning || page.contextLost) return;
      view.angle = Module['_bumpmapAngle']();
      showAngle();
    }, 250);
  }

  // After the program's start-up: the view the address asks for (the
  // program's own frame unless it asks for another), and the controls; when
  // the program has ended, the view's controls are of no use.
  function startExplorer(programRuns) {
    if (!programRuns) {
      ['view-stage', 'view-turn', 'view-light', 'view-lines'].forEach(function (id) { element(id).disabled = true; });
      return;
    }
    Module['_bumpmapPrepareViews']();
    programLight = { x: Module['_bumpmapLightX'](), y: Module['_bumpmapLightY']() };
    view.x = programLight.x;
    view.y = programLight.y;
    running = true;
    if (viewFromAddress()) showView();
    else {
      Module['_bumpmapFollowProgramFrame']();
      showControls();
    }
    setUpControls();
  }

  page.afterStartup.push(startExplorer);
  // A held view is drawn again, and read back, in a context given back.
  page.afterContextRestored.push(function () {
    if (!view.turning) showView();
  });
})();
