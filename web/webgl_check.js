// Whether the browser gives the page WebGL at all, asked before the
// program's start-up on a canvas of its own, which is let go at once: the
// program's canvas must get its context with the program's own settings.
// Without WebGL (switched off, a GPU the browser refuses, a browser without
// it) the program never starts: the status line says so, one line below it
// says what to try, and the page's other scripts hear that the program does
// not run. After web/shell.js.
(function () {
  var page = bumpmapPage;

  // Null when WebGL is there, otherwise the browser's reason (or '').
  function refusal() {
    var canvas = document.createElement('canvas');
    var reason = '';
    canvas.addEventListener('webglcontextcreationerror', function (event) {
      reason = event.statusMessage || reason;
    });
    var gl = null;
    try {
      gl = canvas.getContext('webgl') || canvas.getContext('experimental-webgl');
    } catch (error) {
      reason = error.message;
    }
    if (!gl) return reason;
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return null;
  }

  function checkWebGL() {
    var reason = typeof WebGLRenderingContext === 'undefined' ? 'this browser has no WebGL' : refusal();
    if (reason === null) return;
    // The program's main never runs: start-up waits for this for good.
    addRunDependency('webgl');
    var line = document.createElement('p');
    line.id = 'no-webgl';
    line.textContent = 'WebGL is not available in this browser' + (reason ? ' (' + reason + ')' : '') +
      ', and the program draws with it. Turn WebGL (or hardware acceleration) on in the browser\u2019s ' +
      'settings, update the graphics driver, or open the page in another browser, then reload.';
    document.getElementById('loading').appendChild(line);
    page.startupNeverRuns('The program cannot start: WebGL is not available.');
  }

  page.beforeStartup.unshift(checkWebGL);
})();
