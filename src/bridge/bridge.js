(function(){
  if (window.Deruzar) return;
  var saves = {};
  function post(m){ window.webkit.messageHandlers.anime.postMessage(m); }
  window.Deruzar = {
    update: function(){ post({t:'update'}); },
    clearCache: function(){ post({t:'clearCache'}); },
    insets: function(){ post({t:'insets'}); },
    immersive: function(on){ post({t:'immersive', on: !!on}); },
    syncSession: function(){ post({t:'sync'}); },
    setOrientation: function(mode){ post({t:'orientation', mode: mode}); },
    saveStart: function(name, mime){
      var id = 's' + Math.random().toString(36).slice(2) + Date.now();
      saves[id] = {state:'ready'};
      post({t:'saveStart', id:id, name:name, mime:mime || ''});
      return id;
    },
    saveState: function(id){ return saves[id] ? saves[id].state : 'cancelled'; },
    saveChunk: function(id, b64){ post({t:'chunk', id:id, data:b64}); return true; },
    saveEnd: function(id, ok){ post({t:'saveEnd', id:id, ok: !!ok}); delete saves[id]; }
  };
})();