import { bridge, on, say } from './bridge.js';
import { companionOrigin } from './hosts.js';

const NAME = 'anime_session';

function siteSession() {
  const pair = document.cookie.split('; ').find((item) => item.startsWith(`${NAME}=`));
  return pair ? pair.slice(NAME.length + 1) : '';
}

function showSite() {
  say('session-site', siteSession() || 'нет (вы не вошли)');
}

// The companion host echoes the Cookie header it received; the page reads it
// with its own credentials, as the video player would.
async function checkCompanion() {
  say('session-media', 'спрашиваем…');
  try {
    const response = await fetch(`${companionOrigin}/__test/echo-cookies`, { credentials: 'include', cache: 'no-store' });
    const { cookie } = await response.json();
    const pair = cookie.split('; ').find((item) => item.startsWith(`${NAME}=`));
    const received = pair ? pair.slice(NAME.length + 1) : '';
    say('session-media', received || 'ничего');
    const site = siteSession();
    if (!site) say('session-verdict', 'Сначала войдите.');
    else if (received === site) say('session-verdict', 'Сессия доехала до медиа-сервера.', 'ok');
    else if (bridge) say('session-verdict', 'Медиа-сервер не видит сессию: нажмите «Синхронизировать».', 'bad');
    else say('session-verdict', 'Без приложения сессию на медиа-сервер никто не переносит.', 'bad');
  } catch {
    say('session-media', 'медиа-сервер недоступен', 'bad');
  }
}

async function logIn() {
  const value = `demo-${Math.random().toString(36).slice(2, 10)}`;
  await fetch(`/__test/set-cookie?name=${NAME}&value=${value}`, { cache: 'no-store' });
  showSite();
  if (bridge) bridge.syncSession();
  // The copy runs in the app on its own; look a moment later.
  setTimeout(checkCompanion, 500);
}

export function wireSession() {
  showSite();
  on('session-login', 'click', logIn);
  on('session-check', 'click', checkCompanion);
  if (!bridge) return;
  on('session-sync', 'click', () => {
    bridge.syncSession();
    setTimeout(checkCompanion, 500);
  });
}
