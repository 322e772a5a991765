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

  // The pictures are read from the served folder, each into the module's
  // file system under its own name, before main runs: a picture that is not
  // there is left out, and the program finds it missing, as on the desktop.
  function fetchPictures() {
    var names = (document.body.dataset.pictures || '').split(' ').filter(Boolean);
    if (names.length === 0) return;
    addRunDependency('pictures');
    Promise.all(names.map(function (name) {
      return fetch(name, { cache: 'no-store' })
        .then(function (response) { return response.ok ? response.arrayBuffer() : null; })
        .catch(function () { return null; })
        .then(function (bytes) {
          if (bytes === null) return;
          var folder = name.substring(0, name.lastIndexOf('/'));
          if (folder) FS.mkdirTree(folder);
          FS.writeFile(name, new Uint8Array(bytes));
        });
    })).then(function () { removeRunDependency('pictures'); });
  }

  // ?stage=final or ?stage=light, with &angle=DEGREES or at the stage
  // pictures' angle: the page shows that still instead of the turning cube
  // (web/stage_entry.cpp), and keeps its exact pixels, read back at once
  // (the canvas keeps no frame once it is shown), for whoever checks them.
  var page = { still: null };
  function showRequestedStage() {
    var query = new URLSearchParams(location.search);
    var stage = query.get('stage');
    if (stage === null || ABORT) return;
    if (stage !== 'final' && stage !== 'light') throw new Error('stage must be final or light, not ' + stage);
    var angle = query.has('angle') ? Number(query.get('angle')) : Module['_bumpmapStageAngle']();
    Module['_bumpmapShowStage'](angle, stage === 'light' ? 1 : 0);
    var gl = Module.ctx;
    var width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
    var rgba = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    var text = '';
    for (var i = 0; i < rgba.length; i += 0x8000) text += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
    // Its RGBA bytes, bottom row first, in base64.
    page.still = { width: width, height: height, rgba: btoa(text) };
  }

  page.write = write;
  page.setStatus = setStatus;
  page.fetchPictures = fetchPictures;
  page.showRequestedStage = showRequestedStage;
  return page;
})();

Module['canvas'] = document.getElementById('canvas');
// There is no console input: a read finds the end of input at once, and the
// browser's prompt() box never opens.
Module['stdin'] = function () { return null; };
Module['stdout'] = function (byte) { bumpmapPage.write('stdout', byte); };
Module['stderr'] = function (byte) { bumpmapPage.write('stderr', byte); };
Module['preRun'] = [bumpmapPage.fetchPictures];
Module['postRun'] = [function () {
  if (!ABORT) bumpmapPage.setStatus('Running.');
  bumpmapPage.showRequestedStage();
}];
Module['onExit'] = function (status) {
  bumpmapPage.setStatus('The program ended with status ' + status + '.', status);
};
window.bumpmapPage = bumpmapPage;
