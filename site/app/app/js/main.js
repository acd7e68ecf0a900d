import { markBridgeless } from './bridge.js';
import { showCatalogue } from './catalogue.js';
import { wireDialogs } from './dialogs.js';
import { wireSaving } from './saving.js';
import { wireScreen } from './screen.js';
import { wireService } from './service.js';
import { wireSession } from './session.js';

markBridgeless();
showCatalogue();
wireSaving();
wireScreen();
wireService();
wireSession();
wireDialogs();
document.getElementById('open-window').addEventListener('click', () => window.open('/app#links'));
