// The reader's own pictures, chosen in the explorer's "Your own pictures":
// the page starts again with the chosen one read in place of the served one
// (each file input's data-picture names which), kept for the tab
// (sessionStorage) until the reader asks for the page's pictures again.
// They work even when the program could not start, so that a bad picture
// can be replaced. After web/downloads.js, whose downloads they stand in for.
(function () {
  var page = bumpmapPage;
  var prefix = 'bumpmap-own-picture:';
  function key(name) { return prefix + name; }

  function names() {
    var found = [];
    for (var i = 0; i < sessionStorage.length; ++i) {
      var k = sessionStorage.key(i);
      if (k.indexOf(prefix) === 0) found.push(k.substring(prefix.length));
    }
    return found;
  }

  // The kept picture for `name`, or null; its line says whose it is.
  function take(name) {
    var kept = sessionStorage.getItem(key(name));
    if (kept === null) return null;
    var entry = JSON.parse(kept);
    var text = atob(entry.bytes), data = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) data[i] = text.charCodeAt(i);
    page.loadingLine(name).textContent = name + ': your own picture, ' + entry.file + ', ' +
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

  function setUp() {
    document.querySelectorAll('#own-pictures input[type=file]').forEach(function (input) {
      var name = input.dataset.picture;
      input.addEventListener('change', function () {
        var file = input.files[0];
        if (!file) return;
        file.arrayBuffer().then(function (data) {
          try {
            keep(name, file.name, new Uint8Array(data));
          } catch (error) {
            page.loadingLine(name).textContent = file.name + ': too large for the page to keep (' + error.message + ').';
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
