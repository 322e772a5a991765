// The workshop's controls (web/workshop.html): a height map of the reader's
// own, chosen or dropped on the cube, made into a normal map by a worker of
// its own (web/workshop_worker.js) under the generator's settings, which
// the page's address holds; the map shown on the cube as soon as it is made
// (web/shown_map.js), with make_data's lines on its relief, the command that
// makes the same file, and the files to save. A picture that is refused
// leaves one line and the map the cube had. After web/explorer.js, whose
// address it adds to, and web/shown_map.js.
(function () {
  var page = bumpmapPage;
  // The page's own limits: no more pixels than this, and no larger file
  // (none the page takes needs one). make_data takes up to 16,384 a side.
  var mostPixels = 4096 * 4096, mostBytes = 256 * 1024 * 1024;
  // From this size on a change takes a moment, which the page says.
  var large = 2048 * 2048;
  var makeData = 'build/tools/make_data/make_data';
  // The program's normal map, as it reads it (Data/NAME), and NAME.
  var normalMap = document.getElementById('workshop').dataset.normalMap;
  var normalMapName = normalMap.substring(normalMap.lastIndexOf('/') + 1);

  var settings = { depth: 4, filter: 'central', wrap: false, green: 'up', invert: false };
  // The height map worked on, { worker, name, width, height, sixteenBits,
  // browser }, and the one being read; the map made last for it; whether a
  // map is being made, and whether the settings changed meanwhile.
  var current = null, opening = null, made = null, making = false, changed = false;

  function element(id) { return document.getElementById(id); }
  function say(line) { element('height-map-line').textContent = line; }

  // The address: depth=D, filter=F, wrap, green=down, invert, as make_data's
  // options, the defaults left out. A value the controls cannot show is
  // left out too; a depth make_data refuses is shown, and refused there.
  function settingsFromAddress() {
    var query = new URLSearchParams(location.search);
    var depth = Number(query.get('depth'));
    if (query.has('depth') && isFinite(depth)) settings.depth = depth;
    if ([].some.call(element('filter').options, function (o) { return o.value === query.get('filter'); })) {
      settings.filter = query.get('filter');
    }
    settings.wrap = query.has('wrap');
    if (query.get('green') === 'down') settings.green = 'down';
    settings.invert = query.has('invert');
  }
  page.addressParts.push(function () {
    var parts = [];
    if (settings.depth !== 4) parts.push('depth=' + settings.depth);
    if (settings.filter !== 'central') parts.push('filter=' + settings.filter);
    if (settings.wrap) parts.push('wrap');
    if (settings.green === 'down') parts.push('green=down');
    if (settings.invert) parts.push('invert');
    return parts;
  });

  function showSettings() {
    element('depth').value = settings.depth;
    element('depth-slider').value = Math.log10(settings.depth);
    element('filter').value = settings.filter;
    element('wrap').checked = settings.wrap;
    element('green').value = settings.green;
    element('invert').checked = settings.invert;
  }

  // A name as a shell takes it, quoted where it needs to be.
  function quoted(name) {
    if (/^[A-Za-z0-9._+\/-]+$/.test(name)) return /^-/.test(name) ? './' + name : name;
    return "'" + name.replace(/'/g, "'\\''") + "'";
  }

  // What the page reads differently from make_data, where it applies.
  function differences(picture) {
    var notes = [];
    if (picture.sixteenBits) {
      notes.push('This PNG has 16 bits a channel, which the browser hands the page at 8: the map is make_data\u2019s ' +
                 'for the picture at 8 bits (make_data reads all 16).');
    }
    if (picture.width * picture.height >= large) {
      notes.push('A picture this large takes a moment for each change; the cube keeps its map until the new one is made.');
    }
    if ((picture.width & (picture.width - 1)) || (picture.height & (picture.height - 1))) {
      notes.push('Its sides are not powers of two: the cube shows the map with its edges clamped, as WebGL 1 ' +
                 'needs; the desktop program needs GL_ARB_texture_non_power_of_two for it.');
    }
    return notes.join(' ');
  }

  // A new map for the height map under the settings as they are. One is
  // made at a time; changes meanwhile are made together once it is done.
  function make() {
    if (!current) return;
    if (making) {
      changed = true;
      return;
    }
    making = true;
    var picture = current, asked = JSON.parse(JSON.stringify(settings));
    if (picture.width * picture.height >= large) say(picture.name + ': making its normal map\u2026');
    picture.worker.ask({ make: asked }).then(function (answer) {
      making = false;
      if (picture === current && !answer.ended) {
        if (answer.refused) {
          say((answer.setting ? '--depth ' + asked.depth : picture.name) + ': ' + answer.refused);
        } else {
          say(picture.name + ': ' + picture.width + ' x ' + picture.height);
          made = { bmp: answer.bmp, settings: asked };
          element('relief').textContent = answer.relief;
          element('command').textContent = [makeData, '--height-map', answer.options, quoted(picture.name),
                                            normalMap].filter(Boolean).join(' ');
          ['copy-command', 'save-bmp', 'save-png'].forEach(function (id) { element(id).disabled = false; });
          element('copy-command').textContent = 'Copy the command';
          answer.name = normalMapName + ' made from ' + picture.name;
          answer.settings = asked;
          var shown = page.showMadeMap(answer);
          // Checked once the settings rest: a map already made over is not.
          if (!changed) picture.worker.ask({ checkMade: true }).then(function (checked) {
            if (checked.check) shown(checked.check);
          });
        }
      }
      if (changed || picture !== current) {
        changed = false;
        make();
      }
    });
  }

  // A height map chosen or dropped: read by a worker of its own, which takes
  // the place of the one before once the picture is read; refused, it is
  // ended, and the cube keeps its map. A second choice while one is being
  // read ends that one.
  function open(file) {
    var given = '';
    if (opening) {
      opening.worker.end();
      given = ' (' + opening.name + ', still being read, is given up)';
      opening = null;
    }
    if (file.size > mostBytes) return say(file.name + ': cannot read it (over ' + (mostBytes >> 20) + ' MiB, more than the page reads)');
    var mine = opening = { name: file.name, worker: page.startWorkshop() };
    say(file.name + ': reading\u2026' + given);
    file.arrayBuffer().then(function (buffer) {
      return opening === mine && mine.worker.ask({ open: buffer, name: file.name, mostPixels: mostPixels }, [buffer]);
    }, function (error) {
      return { refused: 'cannot read it (' + error.message + ')' };
    }).then(function (answer) {
      if (opening !== mine || answer.ended) return;
      opening = null;
      if (answer.refused) {
        mine.worker.end();
        return say(file.name + ': ' + answer.refused);
      }
      if (current) current.worker.end();
      current = mine;
      Object.assign(current, answer);
      made = null;
      ['save-bmp', 'save-png'].forEach(function (id) { element(id).disabled = true; });
      element('page-reads').textContent = differences(current);
      say(file.name + ': ' + current.width + ' x ' + current.height);
      make();
    });
  }

  function download(blob, name) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  }

  function changedSetting() {
    page.addressChanged();
    make();
  }

  // Before the explorer's start-up, which may write the address.
  settingsFromAddress();
  showSettings();

  function setUp() {
    element('workshop').addEventListener('submit', function (event) { event.preventDefault(); });
    var side = Math.sqrt(mostPixels).toLocaleString('en-US');
    element('workshop-limits').textContent = 'The page takes height maps of up to ' + mostPixels.toLocaleString('en-US') +
      ' pixels (' + side + ' x ' + side + ') in files of up to ' + (mostBytes >> 20) + ' MiB; make_data takes larger ' +
      'ones. PNG and JPEG files are decoded by the browser, the others as make_data decodes them.';
    element('height-map').addEventListener('change', function () {
      if (this.files[0]) open(this.files[0]);
    });
    var canvas = Module['canvas'];
    canvas.addEventListener('dragover', function (event) { event.preventDefault(); });
    canvas.addEventListener('drop', function (event) {
      event.preventDefault();
      if (event.dataTransfer.files[0]) open(event.dataTransfer.files[0]);
    });
    element('depth-slider').addEventListener('input', function () {
      settings.depth = Number(Math.pow(10, Number(this.value)).toPrecision(2));
      element('depth').value = settings.depth;
      changedSetting();
    });
    element('depth').addEventListener('input', function () {
      if (this.value === '') return;  // being typed
      settings.depth = Number(this.value);
      element('depth-slider').value = Math.log10(settings.depth);
      changedSetting();
    });
    element('filter').addEventListener('change', function () {
      settings.filter = this.value;
      changedSetting();
    });
    ['wrap', 'invert'].forEach(function (id) {
      element(id).addEventListener('change', function () {
        settings[id] = this.checked;
        changedSetting();
      });
    });
    element('green').addEventListener('change', function () {
      settings.green = this.value;
      changedSetting();
    });
    element('copy-command').addEventListener('click', function () {
      var command = element('command').textContent, button = this;
      navigator.clipboard.writeText(command).then(function () {
        button.textContent = 'Copied';
      }, function () {
        getSelection().selectAllChildren(element('command'));
        button.textContent = 'Selected: copy it with Ctrl+C';
      });
    });
    element('save-bmp').addEventListener('click', function () {
      download(new Blob([made.bmp], { type: 'image/bmp' }), normalMapName);
    });
    element('save-png').addEventListener('click', function () {
      var button = this, picture = current;
      button.disabled = true;
      picture.worker.ask({ png: made.settings }).then(function (answer) {
        button.disabled = picture !== current || !made;
        if (answer.refused) say(picture.name + ': ' + answer.refused);
        else if (answer.png) download(answer.png, normalMapName.replace(/[.][^.]*$/, '') + '.png');
      });
    });
  }

  page.afterStartup.push(setUp);
})();
