// The app's bridge, when the page runs inside Tavrine. Outside it the
// buttons that need the app are switched off and a note says why.
export const bridge = window.Deruzar || null;

export function say(id, text, tone) {
  const line = document.getElementById(id);
  line.textContent = text;
  line.classList.toggle('ok', tone === 'ok');
  line.classList.toggle('bad', tone === 'bad');
}

export function on(id, event, handler) {
  document.getElementById(id).addEventListener(event, handler);
}

export function markBridgeless() {
  if (bridge) return;
  document.getElementById('no-bridge').hidden = false;
  for (const button of document.querySelectorAll('[data-bridge]')) button.disabled = true;
}
