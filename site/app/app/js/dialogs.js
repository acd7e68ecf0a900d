import { on, say } from './bridge.js';

let stream = null;

function stopCamera() {
  for (const track of stream.getTracks()) track.stop();
  stream = null;
  document.getElementById('camera-view').hidden = true;
}

async function askCamera() {
  if (stream) {
    stopCamera();
    say('camera-status', 'Камера выключена.');
    return;
  }
  if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
    say('camera-status', 'Камера здесь недоступна.', 'bad');
    return;
  }
  try {
    stream = await navigator.mediaDevices.getUserMedia({ video: true });
    const view = document.getElementById('camera-view');
    view.srcObject = stream;
    view.hidden = false;
    say('camera-status', 'Доступ к камере разрешён. Нажмите ещё раз, чтобы выключить.', 'ok');
  } catch (error) {
    const refused = error.name === 'NotAllowedError' || error.name === 'SecurityError';
    say('camera-status', refused ? `Доступ к камере запрещён (${error.name}).` : `Камера не открылась (${error.name}).`, 'bad');
  }
}

export function wireDialogs() {
  on('dialog-alert', 'click', () => {
    alert('Новая серия «Лунного клинка» уже вышла!');
    say('dialog-status', 'alert закрыт.');
  });
  on('dialog-confirm', 'click', () => {
    const yes = confirm('Добавить «Сад ветров» в избранное?');
    say('dialog-status', `confirm ответил: ${yes ? 'да (true)' : 'нет (false)'}.`, yes ? 'ok' : 'bad');
  });
  on('camera', 'click', askCamera);
}
