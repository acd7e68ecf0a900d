// What one evening's round asks of a page of the site: a save of 1 MiB and
// a burst of page messages. Both run through the app's bridge, Deruzar.

// FNV-1a over the bytes, so the app's side can tell the file it exported is
// the one the page made.
function eveningHash(bytes) {
  var h = 0x811c9dc5;
  for (var i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 16777619) >>> 0;
  return h;
}

function eveningBase64(bytes) {
  var binary = '';
  for (var i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

// A file of 1 MiB of pseudo-random bytes (xorshift32 from the seed), saved
// in four chunks. Returns the file's FNV-1a hash.
function eveningSave(name, seed) {
  var bytes = new Uint8Array(1 << 20), x = (seed | 0) || 1;
  for (var i = 0; i < bytes.length; i++) { x ^= x << 13; x ^= x >>> 17; x ^= x << 5; bytes[i] = x & 0xff; }
  var id = Deruzar.saveStart(name, 'application/octet-stream');
  for (var at = 0; at < bytes.length; at += 1 << 18) Deruzar.saveChunk(id, eveningBase64(bytes.subarray(at, at + (1 << 18))));
  Deruzar.saveEnd(id, true);
  return eveningHash(bytes);
}

// `count` small messages in one loop: a save whose chunks are the numbers
// 0 to count - 1 in six digits, with a request for the insets every tenth.
function eveningBurst(name, count) {
  var id = Deruzar.saveStart(name, 'text/plain');
  for (var i = 0; i < count; i++) {
    Deruzar.saveChunk(id, btoa(String(i).padStart(6, '0')));
    if (i % 10 === 0) Deruzar.insets();
  }
  Deruzar.saveEnd(id, true);
  return count;
}
