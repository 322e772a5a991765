// The shell of every page (index.html): the console area that shows what the
// program writes, the status line below it, and the start-up that the page's
// other scripts take part in. The first of the page's scripts that the link
// puts in front of the module's own (--pre-js; web/CMakeLists.txt says which
// page has which), so it shares that script's scope. Each script keeps its
// names to itself and shares what it offers through bumpmapPage, which the
// tests read too.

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

  return {
    write: write,
    setStatus: setStatus,
    // The page's other scripts add their steps here, each run in the order
    // added: before the program's main runs, once the module's file system
    // is there; and once its start-up is over, given whether the program
    // runs on (false when it has ended).
    beforeStartup: [],
    afterStartup: [],
  };
})();

Module['canvas'] = document.getElementById('canvas');
// There is no console input: a read finds the end of input at once, and the
// browser's prompt() box never opens.
Module['stdin'] = function () { return null; };
Module['stdout'] = function (byte) { bumpmapPage.write('stdout', byte); };
Module['stderr'] = function (byte) { bumpmapPage.write('stderr', byte); };
// One step each for emscripten, which runs its own lists last first.
Module['preRun'] = [function () {
  bumpmapPage.beforeStartup.forEach(function (step) { step(); });
}];
Module['postRun'] = [function () {
  if (!ABORT) bumpmapPage.setStatus('Running.');
  var running = !ABORT && !EXITSTATUS;
  bumpmapPage.afterStartup.forEach(function (step) { step(running); });
}];
Module['onExit'] = function (status) {
  bumpmapPage.setStatus('The program ended with status ' + status + '.', status);
};
window.bumpmapPage = bumpmapPage;
