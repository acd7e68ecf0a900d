import { bridge, on, say } from './bridge.js';

const VISITS = 'tavrine.visits';

// The app names its build in the user agent as "Deruzar/<build>".
function appBuild() {
  const match = navigator.userAgent.match(/Deruzar\/(\d+)/);
  return match ? `сборка приложения ${match[1]}` : 'приложение не найдено';
}

// Reads the manifest the app checks, to show what it will find.
async function showManifest() {
  try {
    const response = await fetch('/api/app/ipa', { cache: 'no-store' });
    const offer = await response.json();
    say('update-status', `На сайте версия ${offer.versionName} (сборка ${offer.versionCode}), ${appBuild()}.`);
  } catch {
    say('update-status', 'Манифест не прочитался.', 'bad');
  }
}

// Counted in localStorage, which clearing the cache must leave alone.
function countVisit() {
  const visits = Number(localStorage.getItem(VISITS) || 0) + 1;
  localStorage.setItem(VISITS, String(visits));
  say('cache-status', `Вы открывали эту страницу ${visits} раз(а); счётчик живёт в localStorage.`);
}

export function wireService() {
  countVisit();
  if (!bridge) return;
  on('update-check', 'click', () => {
    bridge.update();
    showManifest();
  });
  on('cache-clear', 'click', () => {
    bridge.clearCache();
    say('cache-status', `Кэш очищен. Счётчик посещений остался: ${localStorage.getItem(VISITS)}.`, 'ok');
  });
}
