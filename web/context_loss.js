// A WebGL context the browser takes away (its GPU process restarted, its
// driver reset, too many contexts open) is asked back, and while it is away
// nothing is drawn. Given back, it is empty: the program's side makes again
// what it held (web/explorer.cpp), the cube turns on from where it was, and
// the steps in bumpmapPage.afterContextRestored show again what the page
// showed of it.
(function () {
  var page = bumpmapPage;
  page.contextLost = false;
  page.afterContextRestored = [];

  // How long (in seconds) the page waits for a lost context before it asks
  // for a reload; window.bumpmapContextGiveUp, set before the page's own
  // scripts run, shortens it for the tests.
  var contextGiveUp = window.bumpmapContextGiveUp || 5;
  var lostTimer = null;

  function watchContext(running) {
    if (!running) return;
    var canvas = Module['canvas'];
    canvas.addEventListener('webglcontextlost', function (event) {
      event.preventDefault();  // without it the browser never gives it back
      if (page.contextLost) return;
      page.contextLost = true;
      Module['_bumpmapContextLost']();
      page.setStatus('The WebGL context was lost: the page waits for the browser to give it back.');
      lostTimer = setTimeout(function () {
        page.setStatus('The browser has not given the WebGL context back. Reload the page to start the program again.');
      }, contextGiveUp * 1000);
    });
    canvas.addEventListener('webglcontextrestored', function () {
      if (!page.contextLost) return;
      clearTimeout(lostTimer);
      page.contextLost = false;
      if (!Module['_bumpmapContextRestored'](canvas.width, canvas.height)) {
        page.setStatus('The pictures could not be made again in the new WebGL context. Reload the page.');
        return;
      }
      page.setStatus('Running.');
      page.afterContextRestored.forEach(function (step) { step(); });
    });
  }

  page.afterStartup.push(watchContext);
})();
