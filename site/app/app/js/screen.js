import { bridge, on, say } from './bridge.js';

const insetNames = ['--app-safe-top', '--app-safe-status', '--app-safe-row', '--tg-safe-area-inset-bottom', '--app-gutter'];
const root = document.documentElement;

function row(name, value) {
  const line = document.createElement('tr');
  for (const text of [name, value]) {
    const cell = document.createElement('td');
    cell.textContent = text;
    line.append(cell);
  }
  return line;
}

function showInsets() {
  const style = getComputedStyle(root);
  const rows = insetNames.map((name) => row(name, style.getPropertyValue(name).trim() || 'не задано'));
  rows.push(row('data-apk-row', root.dataset.apkRow ?? 'нет'));
  document.getElementById('inset-values').replaceChildren(...rows);
}

function showOrientation() {
  const type = screen.orientation ? screen.orientation.type : '';
  const shape = matchMedia('(orientation: portrait)').matches ? 'портрет' : 'альбом';
  say('screen-status', `Ориентация: ${shape}${type ? ` (${type})` : ''}, ${innerWidth}×${innerHeight}`);
}

function setRow(value) {
  root.dataset.apkRow = value;
  // The app adds the row to --app-safe-top when it pushes the insets.
  if (bridge) bridge.insets();
  showInsets();
}

export function wireScreen() {
  // The app writes the variables into the root element's style: show each push.
  new MutationObserver(showInsets).observe(root, { attributes: true, attributeFilter: ['style', 'data-apk-row'] });
  addEventListener('resize', () => { showInsets(); showOrientation(); });
  showInsets();
  showOrientation();
  for (const button of document.querySelectorAll('[data-row]')) {
    button.addEventListener('click', () => setRow(button.dataset.row));
  }
  if (!bridge) return;
  on('immersive-on', 'click', () => bridge.immersive(true));
  on('immersive-off', 'click', () => bridge.immersive(false));
  on('insets-refresh', 'click', () => bridge.insets());
  for (const button of document.querySelectorAll('[data-orientation]')) {
    button.addEventListener('click', () => {
      bridge.setOrientation(button.dataset.orientation);
      for (const other of document.querySelectorAll('[data-orientation]')) other.classList.toggle('active', other === button);
    });
  }
}
