// The pixels of the frame just drawn, read back at once (the canvas keeps no
// frame once it is shown): its RGBA bytes, bottom row first, in base64. The
// explorer keeps its held views' pixels so; the tests read them.
bumpmapPage.readBack = function () {
  var gl = Module.ctx;
  var width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
  var rgba = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
  var text = '';
  for (var i = 0; i < rgba.length; i += 0x8000) text += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
  return { width: width, height: height, rgba: btoa(text) };
};
