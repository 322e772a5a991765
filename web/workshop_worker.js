// The workshop's worker (web/workshop_client.js starts one for each height
// map, and one for each check of a map the page did not make): the
// generator's module, workshop.wasm (web/workshop.cpp), run off the page's
// thread, with the browser's own decoders for PNG and JPEG. Each message is
// answered by one with the same id:
//   { open: BYTES, name, mostPixels }  a height map, held until the worker ends
//       -> { width, height, sixteenBits, browser }
//   { make: SETTINGS }  -> { texels, bmp, width, height, options, relief },
//       or { refused, setting: true } for a setting make_data refuses
//   { checkMade: true }  the check of the map made last -> { check }
//   { png: SETTINGS }   -> { png }, a Blob: the 16-bit PNG
//   { check: BYTES, flip }  a BMP normal map, its green flipped where asked
//       -> { texels, width, height, check }
// or by { refused }, the reason make_data gives for the same file or value.
// SETTINGS: { depth, filter, wrap, green: 'up' or 'down', invert }.
'use strict';

var wasm = fetch('workshop.wasm').then(function (response) {
  if (!response.ok) throw new Error('workshop.wasm: ' + response.status);
  return response.arrayBuffer();
}).then(function (bytes) {
  var module = new WebAssembly.Module(bytes);
  // The module asks only to be told that its memory grew, and to stop (an
  // abort, when it has no memory left): a stand-in for each of its imports.
  var imports = {};
  WebAssembly.Module.imports(module).forEach(function (wanted) {
    (imports[wanted.module] = imports[wanted.module] || {})[wanted.name] = /growth/.test(wanted.name)
      ? function () {} : function () { throw new Error('not enough memory'); };
  });
  var exports = new WebAssembly.Instance(module, imports).exports;
  exports._initialize();
  return exports;
});

// The module's memory as bytes: a new view after every call, which may grow it.
function heap(w) { return new Uint8Array(w.memory.buffer); }

// `use` given where `bytes` stand in the module's memory, NUL-ended, for one call.
function withBytes(w, bytes, use) {
  var at = w.malloc(bytes.length + 1);
  if (!at) throw new Error('not enough memory');
  heap(w).set(bytes, at);
  heap(w)[at + bytes.length] = 0;
  try { return use(at); } finally { w.free(at); }
}
function text(w) {
  var u = heap(w), start = w.workshopText(), end = start;
  while (u[end]) ++end;
  return new TextDecoder().decode(u.subarray(start, end));
}
// answer[2] and [3]: the sides of what was read last.
function answer(w) { return new Float64Array(w.memory.buffer, w.workshopAnswer(), 5).slice(); }
function taken(w, at, size) { return heap(w).slice(at, at + size); }

// A PNG or JPEG file's pixels, R, G, B, A, top row first, as the browser
// decodes them with no colour management and no premultiplied alpha: the
// values the file stores, as libpng and libjpeg hand them to make_data. A
// WebGL texture holds them as they are, where a 2D canvas would premultiply
// them (kept as the way where a worker has no WebGL: exact wherever the
// picture is opaque); read back, its row 0 is the picture's top row.
function browserPixels(bytes) {
  return createImageBitmap(new Blob([bytes]), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' })
    .then(function (bitmap) {
      var width = bitmap.width, height = bitmap.height, rgba = new Uint8Array(width * height * 4);
      var canvas = new OffscreenCanvas(width, height), gl = canvas.getContext('webgl');
      if (gl) {
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
        gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
        gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
        gl.getExtension('WEBGL_lose_context').loseContext();  // its memory goes now, not at collection
      } else {
        var flat = canvas.getContext('2d');
        flat.drawImage(bitmap, 0, 0);
        rgba.set(flat.getImageData(0, 0, width, height).data);
      }
      bitmap.close();
      return { rgba: rgba, width: width, height: height };
    });
}

var formats = ['png', 'jpeg', 'bmp', 'pnm', 'unread'];

function open(w, message) {
  var bytes = new Uint8Array(message.open);
  var outline = withBytes(w, bytes, function (at) {
    w.workshopOutline(at, bytes.length);
    return answer(w);
  });
  var format = formats[outline[0]], browser = format === 'png' || format === 'jpeg';
  var opened = { sixteenBits: outline[4] === 1, browser: browser };
  // The page's own limit, from the header where it tells the sides, before
  // anything is decoded; a size that make_data refuses is refused in its
  // words first.
  function within(width, height) {
    if (width * height <= message.mostPixels) return null;
    return { refused: width + ' x ' + height + ' pixels is more than the page takes (at most ' +
      message.mostPixels.toLocaleString('en-US') + ' pixels in all; make_data takes larger ones)' };
  }
  function held(width, height) {
    opened.width = width;
    opened.height = height;
    return within(width, height) || opened;
  }
  if (browser) {
    var refusal = withBytes(w, bytes, function (at) {
      return w.workshopBrowserMayDecode(at, bytes.length) ? null : { refused: text(w) };
    }) || (outline[1] ? within(outline[2], outline[3]) : null);
    if (refusal) return refusal;
    var unturned = taken(w, w.workshopFile(), w.workshopFileSize());
    w.workshopForget();
    return browserPixels(unturned).then(function (decoded) {
      withBytes(w, decoded.rgba, function (at) { w.workshopTakePixels(at, decoded.width, decoded.height); });
      return held(decoded.width, decoded.height);
    }, function () {
      return { refused: 'cannot decode it (the browser\'s decoder refused it)' };
    });
  }
  var tooLarge = outline[1] && outline[2] > 0 && outline[3] > 0 ? within(outline[2], outline[3]) : null;
  if (tooLarge) return tooLarge;
  var decoded = withBytes(w, bytes, function (at) {
    return withBytes(w, new TextEncoder().encode(message.name), function (name) {
      return w.workshopDecode(at, bytes.length, name);
    });
  });
  if (!decoded) return { refused: text(w) };
  var read = answer(w);
  return held(read[2], read[3]);
}

// One of the generator's calls under the settings; 0 is a refusal.
function withSettings(w, call, settings) {
  return withBytes(w, new TextEncoder().encode(settings.filter), function (filter) {
    return call(settings.depth, filter, settings.wrap ? 1 : 0, settings.green === 'down' ? 1 : 0,
                settings.invert ? 1 : 0);
  });
}

var sides = null;  // of the height map held

function make(w, settings) {
  if (!withSettings(w, w.workshopMake, settings)) return { refused: text(w), setting: true };
  var lines = text(w).split('\n');
  return {
    texels: taken(w, w.workshopTexels(), w.workshopTexelsSize()),
    bmp: taken(w, w.workshopFile(), w.workshopFileSize()),
    width: sides.width, height: sides.height, options: lines[0], relief: lines.slice(1).join('\n'),
  };
}

function checkMade(w) {
  var checked = w.workshopCheckMade() ? { check: text(w) } : { ended: true };
  w.workshopForget();
  return checked;
}

// The 16-bit PNG: make_data's header (RGB, 16 bits, no interlace), no other
// chunk, and the rows the module laid out deflated into one zlib stream by
// the browser. Pixel for pixel make_data's file; its bytes are not, since
// make_data's deflate is libpng's zlib at libpng's settings.
var crcTable = [];
for (var n = 0; n < 256; ++n) {
  var c = n;
  for (var k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  crcTable[n] = c >>> 0;
}
function chunk(type, data) {
  var bytes = new Uint8Array(12 + data.length), view = new DataView(bytes.buffer);
  view.setUint32(0, data.length);
  for (var i = 0; i < 4; ++i) bytes[4 + i] = type.charCodeAt(i);
  bytes.set(data, 8);
  var crc = 0xffffffff;
  for (var j = 4; j < 8 + data.length; ++j) crc = crcTable[(crc ^ bytes[j]) & 0xff] ^ (crc >>> 8);
  view.setUint32(8 + data.length, (crc ^ 0xffffffff) >>> 0);
  return bytes;
}
function png(w, settings) {
  if (!withSettings(w, w.workshopMake16, settings)) return { refused: text(w) };
  var rows = taken(w, w.workshopFile(), w.workshopFileSize());
  w.workshopForget();
  var header = new Uint8Array(13), view = new DataView(header.buffer);
  view.setUint32(0, sides.width);
  view.setUint32(4, sides.height);
  header.set([16, 2, 0, 0, 0], 8);
  return new Response(new Blob([rows]).stream().pipeThrough(new CompressionStream('deflate'))).arrayBuffer()
    .then(function (deflated) {
      var signature = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
      return { png: new Blob([signature, chunk('IHDR', header), chunk('IDAT', new Uint8Array(deflated)),
                              chunk('IEND', new Uint8Array(0))], { type: 'image/png' }) };
    });
}

function check(w, message) {
  var bytes = new Uint8Array(message.check);
  if (!withBytes(w, bytes, function (at) { return w.workshopCheckMap(at, bytes.length, message.flip ? 1 : 0); })) {
    return { refused: text(w) };
  }
  var map = answer(w), checked = { texels: taken(w, w.workshopTexels(), w.workshopTexelsSize()),
                                   width: map[2], height: map[3], check: text(w) };
  w.workshopForget();
  return checked;
}

var stopped = null;  // why the module stopped, once it has (out of memory)

onmessage = function (event) {
  var message = event.data;
  (stopped ? Promise.reject(stopped) : wasm).then(function (w) {
    if (message.make) return make(w, message.make);
    if (message.checkMade) return checkMade(w);
    if (message.png) return png(w, message.png);
    if (message.check) return check(w, message);
    return Promise.resolve(open(w, message)).then(function (opened) {
      if (!opened.refused) sides = opened;
      return opened;
    });
  }).catch(function (error) {
    stopped = error;  // nothing more is asked of it
    return { refused: 'cannot make it (' + error.message + ')' };
  }).then(function (answered) {
    answered.id = message.id;
    postMessage(answered, [answered.texels, answered.bmp].filter(Boolean).map(function (b) { return b.buffer; }));
  });
};
