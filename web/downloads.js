// The pictures a page names (its body's data-pictures), read from the folder
// it is served from into the module's file system, each under its own name,
// before the program's main runs: a picture that is not there is left out,
// and the program finds it missing, as on the desktop. Below the status line
// stands a line for each picture while it downloads, and one for each that
// went wrong. After web/shell.js.
(function () {
  var page = bumpmapPage;
  var loading = document.getElementById('loading');

  // A line about one picture, below the status line.
  function loadingLine(name) {
    var line = document.createElement('p');
    line.dataset.picture = name;
    loading.appendChild(line);
    return line;
  }
  // A count as the page writes it: 196,662.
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

  // A picture's bytes from the first of the page's other sources that has
  // it, or null to download it.
  function fromElsewhere(name) {
    for (var i = 0; i < page.pictureSources.length; ++i) {
      var found = page.pictureSources[i](name);
      if (found !== null) return found;
    }
    return null;
  }

  // The downloads begin once the page's scripts in front of the module's own
  // have all run and named the other sources, which is before the module's
  // WebAssembly has arrived and compiled; the module waits for them only
  // once it is ready to run.
  var picturesArriving = null;
  function fetchPictures() {
    var names = (document.body.dataset.pictures || '').split(' ').filter(Boolean);
    if (names.length === 0) return;
    picturesArriving = Promise.all(names.map(function (name) {
      var own = fromElsewhere(name);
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

  Promise.resolve().then(fetchPictures);
  page.beforeStartup.push(writePictures);
  // Where a picture may come from instead of the served folder: functions
  // that answer a picture's name with its bytes, or null; the first that
  // has it wins (the reader's own pictures, web/own_pictures.js).
  page.pictureSources = [];
  page.loadingLine = loadingLine;
  page.byteCount = bytes;
})();
