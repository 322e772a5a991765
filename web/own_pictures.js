// The reader's own pictures, chosen in the explorer's "Your own pictures":
// the page starts again with the chosen one read in place of the served one
// (each file input's data-picture names which), kept for the tab
// (sessionStorage) until the reader asks for the page's pictures again.
// Beside each input a line says which picture its unit holds. They work
// even when the program could not start, so that a bad picture can be
// replaced. After web/downloads.js, whose downloads they stand in for.
(function () {
  var page = bumpmapPage;
  var prefix = 'bumpmap-own-picture:';
  function key(name) { return prefix + name; }

  // The largest picture the page keeps, in bytes. The tab's storage holds
  // about five million characters for the page, a picture takes a third
  // more than its size as text, and each unit may hold one: 1 MiB each
  // leaves room for both. A 24-bit BMP of 512 x 512 pixels (786,486 bytes)
  // fits. The size is looked at before a byte is read, so no file, however
  // large, is read at all when it cannot be kept.
  var largest = 1048576;
  page.largestOwnPicture = largest;

  // What each unit holds since the page started: { own, file, bytes }.
  var held = {};

  function names() {
    var found = [];
    for (var i = 0; i < sessionStorage.length; ++i) {
      var k = sessionStorage.key(i);
      if (k.indexOf(prefix) === 0) found.push(k.substring(prefix.length));
    }
    return found;
  }

  // The kept picture for `name`, or null. One that cannot be read back (the
  // storage was changed by hand) is dropped, and its line says so.
  function take(name) {
    var kept = sessionStorage.getItem(key(name));
    if (kept === null) return null;
    var data;
    try {
      var entry = JSON.parse(kept);
      var text = atob(entry.bytes);
      data = new Uint8Array(text.length);
      for (var i = 0; i < text.length; ++i) data[i] = text.charCodeAt(i);
      held[name] = { own: true, file: String(entry.file), bytes: data.length };
    } catch (error) {
      sessionStorage.removeItem(key(name));
      page.loadingLine(name).textContent = name + ': the picture kept for this tab could not be read back (' +
        error.message + '), so the page\u2019s own is used.';
      return null;
    }
    page.loadingLine(name).textContent = name + ': your own picture, ' + held[name].file + ', ' +
      page.byteCount(data.length) + ' bytes';
    return data;
  }

  function keep(name, file, bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    sessionStorage.setItem(key(name), JSON.stringify({ file: file, bytes: btoa(text) }));
  }

  function forget() {
    names().forEach(function (name) { sessionStorage.removeItem(key(name)); });
  }

  // What the unit of `name` holds, as a sentence.
  function holding(name) {
    var h = held[name];
    if (h && h.own) return 'In use: your ' + h.file + ', ' + page.byteCount(h.bytes) + ' bytes.';
    var size = null;
    try {
      size = FS.stat(name).size;
    } catch (error) {
      return 'In use: none (the page\u2019s ' + name + ' is not there).';
    }
    return 'In use: the page\u2019s ' + name + ', ' + page.byteCount(size) + ' bytes.';
  }

  // A file's bytes, once its size says the page can keep it: a promise of
  // them, or of null after its line says why not.
  function readChosen(file, say) {
    if (file.size > largest) {
      say(file.name + ' is not taken: it has ' + page.byteCount(file.size) + ' bytes, and the page keeps ' +
          'a picture of at most ' + page.byteCount(largest) + ' bytes (1 MiB: a 24-bit BMP of 512 \u00d7 512 ' +
          'pixels fits).');
      return Promise.resolve(null);
    }
    return file.arrayBuffer().then(function (data) { return new Uint8Array(data); }, function (error) {
      say(file.name + ' could not be read (' + (error.name ? error.name + ': ' : '') + error.message + ').');
      return null;
    });
  }

  function setUp() {
    // Without WebGL no picture could be drawn.
    if (page.neverRuns) document.getElementById('own-pictures').disabled = true;
    document.querySelectorAll('#own-pictures input[type=file]').forEach(function (input) {
      var name = input.dataset.picture;
      var line = document.createElement('p');
      line.id = input.id + '-in-use';
      line.className = 'in-use';
      line.setAttribute('aria-live', 'polite');
      line.textContent = holding(name);
      input.insertAdjacentElement('afterend', line);
      input.setAttribute('aria-describedby', line.id);
      // What was not taken, and what the unit still holds.
      function say(text) {
        line.textContent = text + ' ' + holding(name);
        input.value = '';
      }
      input.addEventListener('change', function () {
        var file = input.files[0];
        if (!file) return;
        readChosen(file, say).then(function (bytes) {
          if (bytes === null) return;
          try {
            keep(name, file.name, bytes);
          } catch (error) {
            say(file.name + ' is too large for the page to keep (' + error.message + ').');
            return;
          }
          location.reload();
        });
      });
    });
    var reset = document.getElementById('own-reset');
    reset.hidden = names().length === 0;
    reset.addEventListener('click', function () {
      forget();
      location.reload();
    });
  }

  page.pictureSources.push(take);
  page.afterStartup.push(setUp);
})();
