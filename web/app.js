// The page as an app (loaded by index.html after its own script has made window.sbs): the offline
// copy kept by the service worker (sw.js), and full screen asked for on a phone's first tap.
(function () {
  'use strict';
  var sbs = window.sbs;
  if (!sbs) return;

  // For benchmarks and tests (docs/web.md): fixResolution(true) keeps the 3D scene at the full
  // resolution, false gives it back to the resolution steps; displayInterval(ms) has the steps take
  // the display's interval as given (0: learn it again); stopBot() has the `?autoplay=1` bot let go
  // where it stands, so that a test can look at a page the bot would have tapped away.
  function call(name, value) {
    if (window.Module && Module.calledRun) {
      Module.ccall(name, null, value === undefined ? [] : ['number'], value === undefined ? [] : [value]);
    }
  }
  sbs.fixResolution = function (fixed) { call('sbs_fix_resolution', fixed ? 1 : 0); };
  sbs.displayInterval = function (ms) { call('sbs_set_display_interval', Number(ms) || 0); };
  sbs.stopBot = function () { call('sbs_stop_bot'); };

  // Browsers run service workers only on secure pages (https, or this machine's http); on file://
  // or plain http from another host the game plays as before, online only. Registered once the game
  // draws, so the worker's download of the site never slows the page's own.
  sbs.offline = 'unavailable';
  if ('serviceWorker' in navigator && window.isSecureContext) {
    sbs.offline = 'waiting';
    sbs.ready.then(function () {
      sbs.offline = 'registering';
      return navigator.serviceWorker.register('sw.js').then(function () {
        sbs.offline = 'registered';
      });
    }).catch(function (e) {
      // A page that cannot keep an offline copy still plays: not the player's concern.
      sbs.offline = 'failed: ' + (e && e.message ? e.message : e);
      console.log('Side by Side: no offline copy (' + sbs.offline + ')');
    });
  }

  // A phone's browser tab keeps its address bar and the system's bars; the first tap asks for the
  // whole screen, once (a player who leaves it with the back button or Esc is not asked again).
  // A mouse click never asks: a desktop window is the player's to arrange. Where the browser has
  // no Fullscreen API for a page (iPhone Safari) or says no, the game plays in the tab.
  var root = document.documentElement;
  var request = root.requestFullscreen || root.webkitRequestFullscreen;
  sbs.fullscreen = request ? 'not asked' : 'unavailable';
  if (!request) return;
  function onFirstTap(e) {
    if (e.pointerType === 'mouse') return;
    document.removeEventListener('pointerup', onFirstTap, true);
    // Already full screen: an installed app opened from the home screen.
    if (document.fullscreenElement || document.webkitFullscreenElement ||
        window.matchMedia('(display-mode: fullscreen)').matches) {
      sbs.fullscreen = 'not needed';
      return;
    }
    sbs.fullscreen = 'asked';
    var asked;
    try {
      asked = request.call(root, {navigationUI: 'hide'});
    } catch (error) {
      sbs.fullscreen = 'refused';
      return;
    }
    if (asked && asked.then) {
      asked.then(function () { sbs.fullscreen = 'granted'; },
                 function () { sbs.fullscreen = 'refused'; });
    }
  }
  // pointerup, not pointerdown: a touch gives the page the user activation the request needs
  // only as the finger lifts.
  document.addEventListener('pointerup', onFirstTap, true);
})();
