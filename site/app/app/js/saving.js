import { bridge, on, say } from './bridge.js';

// 768 KiB of bytes is exactly 1 MiB of Base64 with no padding, and every
// chunk is encoded on its own, so each chunk's text is complete Base64.
const CHUNK_BYTES = 768 * 1024;
const MIB = 1024 * 1024;

let running = null;  // { id, cancelled } of the large save under way

function base64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

// Deterministic filler (xorshift32), so the same size always gives the same
// file and a saved copy can be checked against another.
function filler() {
  let state = 0x2545f491;
  return (bytes) => {
    for (let i = 0; i < bytes.length; i++) {
      state ^= state << 13;
      state ^= state >>> 17;
      state ^= state << 5;
      bytes[i] = state & 0xff;
    }
    return bytes;
  };
}

// Lets the page paint the progress bar between chunks without the 4 ms
// clamp that nested timers get.
function nextTurn() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(null);
  });
}

function saveNote() {
  const text = `Tavrine — заметка\nСохранено ${new Date().toLocaleString('ru-RU')}\nСмотреть дальше: «Лунный клинок», 5 серия.\n`;
  const id = bridge.saveStart('tavrine-заметка.txt', 'text/plain');
  bridge.saveChunk(id, base64(new TextEncoder().encode(text)));
  bridge.saveEnd(id, true);
  // Once closed, a save is no longer the page's: saveState then reads
  // 'cancelled' for any id, so the line says what happened instead.
  say('save-status', `Заметка отправлена в приложение (${id}): оно предложит, куда её сохранить.`, 'ok');
}

function showProgress(sent, total, id) {
  document.getElementById('save-progress').value = sent / total;
  say('save-status', `${(sent / MIB).toFixed(1)} из ${(total / MIB).toFixed(0)} МБ · состояние: ${bridge.saveState(id)}`);
}

function setBusy(busy) {
  document.getElementById('save-large').disabled = busy;
  document.getElementById('save-cancel').disabled = !busy;
}

async function saveLarge() {
  const megabytes = Number(document.getElementById('save-size').value);
  const total = megabytes * MIB;
  const fill = filler();
  const id = bridge.saveStart(`tavrine-серия-${megabytes}MB.bin`, 'application/octet-stream');
  running = { id, cancelled: false };
  setBusy(true);
  const chunk = new Uint8Array(CHUNK_BYTES);
  let sent = 0;
  while (sent < total && !running.cancelled) {
    const size = Math.min(CHUNK_BYTES, total - sent);
    bridge.saveChunk(id, base64(fill(chunk.subarray(0, size))));
    sent += size;
    showProgress(sent, total, id);
    await nextTurn();
  }
  const finished = !running.cancelled;
  bridge.saveEnd(id, finished);
  running = null;
  setBusy(false);
  say('save-status', finished
    ? `Готово: ${megabytes} МБ отправлены в приложение, оно предложит, куда сохранить файл.`
    : `Сохранение отменено: приложение не сохранит файл.`, finished ? 'ok' : 'bad');
}

// The app calls this when it could not even open a save.
window.__animeSaveFailed = (id) => {
  if (running && running.id === id) running.cancelled = true;
  say('save-status', `Приложение не смогло начать сохранение ${id}.`, 'bad');
};

export function wireSaving() {
  if (!bridge) return;
  on('save-note', 'click', saveNote);
  on('save-large', 'click', saveLarge);
  on('save-cancel', 'click', () => { if (running) running.cancelled = true; });
}
