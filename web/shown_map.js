// The normal map the cube shows, and what the convention check says of it
// (normal_maps/convention_check.h, the line of make_data --check): the map
// the program read at start (the page's, or the reader's own), or one that
// the workshop (web/workshop.js) has just made. A button flips its green for
// the view, and says which option of make_data does so for good. A map's
// texels go to the program's texture straight from the worker that read or
// made them (web/normal_map_texture.cpp). After web/context_loss.js and
// web/workshop_client.js. The map the program read is checked when the
// reader asks: the checker is the workshop's module, which the page then
// fetches, and a reader who never uses the workshop never loads it.
(function () {
  var page = bumpmapPage;
  var running = false;
  // The map: { name, bmp (its file), check, made (the settings it was made
  // with, or null), texels (as made) }; the texels on the texture where they
  // are not the ones the program read, { texels, width, height }; whether the
  // view flips green; and the check asked for last, whose answer alone counts.
  var shown = null, onTexture = null, flipped = false, asked = 0;

  function element(id) { return document.getElementById(id); }
  function powerOfTwo(n) { return (n & (n - 1)) === 0; }

  // Into the program's normal map, drawn from the next frame on.
  function upload(texels) {
    onTexture = texels;
    if (!running || page.contextLost) return;
    var gl = Module.ctx;
    Module._bumpmapBindNormalMap();
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, texels.width, texels.height, 0, gl.RGB, gl.UNSIGNED_BYTE,
                  texels.texels);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
    // WebGL 1 samples a texture whose sides are not powers of two as black
    // unless its edges are clamped; the program leaves them repeating.
    var wrap = powerOfTwo(texels.width) && powerOfTwo(texels.height) ? gl.REPEAT : gl.CLAMP_TO_EDGE;
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, wrap);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, wrap);
  }

  function showCheck(line) {
    element('check-line').textContent = shown.name + ': ' + line;
    element('check-map').disabled = true;
    var button = element('flip-green');
    button.disabled = false;
    button.setAttribute('aria-pressed', String(flipped));
    var option = !shown.made ? 'make_data --height-map --green down (or up, the default) makes a map either way'
      : shown.made.green === 'down' ? 'Green points up above (make_data without --green down) makes it so'
        : 'Green points down above (make_data --green down) makes it so';
    element('flip-line').textContent = flipped ? 'Green is flipped for the view only. For good: ' + option + '.' : '';
  }

  // The shown map through a checking worker of its own: its texels with
  // green flipped or not, and the check of what the view then shows.
  function checkShown() {
    var mine = ++asked, worker = page.startWorkshop();
    worker.ask({ check: shown.bmp.slice().buffer, flip: flipped }).then(function (answer) {
      worker.end();
      if (mine !== asked || answer.ended) return;
      if (answer.refused) {
        // Said, and offered again: the worker or its module may not have
        // loaded this time.
        element('check-line').textContent = shown.name + ': ' + answer.refused;
        element('check-map').disabled = false;
        return;
      }
      if (flipped || onTexture) upload(answer);
      showCheck(answer.check);
    });
  }

  // A map the workshop made, { name, bmp, texels, width, height, settings },
  // shown on the cube at once; answers where its check's line goes, which
  // comes after.
  page.showMadeMap = function (made) {
    ++asked;
    var map = shown = { name: made.name, bmp: made.bmp, check: null, made: made.settings, texels: made };
    flipped = false;
    upload(made);
    showMade();
    return function (line) {
      map.check = line;
      if (shown === map && !flipped) showMade();
    };
  };

  // The map as made, and its check once it has come.
  function showMade() {
    if (shown.check) showCheck(shown.check);
    else showChecking();
  }

  function showChecking() {
    element('check-line').textContent = shown.name + ': checking\u2026';
    element('check-map').disabled = true;
  }

  function setUp(programRuns) {
    running = programRuns;
    element('flip-green').addEventListener('click', function () {
      flipped = !flipped;
      if (shown.made && !flipped) {
        // The map as made is at hand.
        ++asked;
        upload(shown.texels);
        showMade();
      } else {
        checkShown();
      }
    });
    element('check-map').addEventListener('click', function () {
      showChecking();
      checkShown();
    });
    if (!programRuns || shown) return;
    var name = element('workshop').dataset.normalMap, bmp;
    try {
      bmp = FS.readFile(name);
    } catch (error) {
      return;  // missing: the console says so
    }
    shown = { name: name, bmp: bmp, made: null };
    element('check-line').textContent = name + ': not checked yet';
    element('check-map').disabled = false;
    element('flip-green').disabled = false;
  }

  page.afterStartup.push(setUp);
  page.afterContextRestored.push(function () {
    if (onTexture) upload(onTexture);
  });
})();
