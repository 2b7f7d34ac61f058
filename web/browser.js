// The browser services of the bundle (linked with --js-library; called from web/browser_window.cpp).
// The page may set Module.sbsOnEvent(object, text), Module.sbsOnFirstFrame() and
// Module.sbsOnFail(message) (web/index.html.in does); without them lines go to the console and a
// failure replaces the document's text.
mergeInto(LibraryManager.library, {
  // Once the game runs: the quit steps on pagehide (a phone may discard a page it hid), and the
  // wake lock's state.
  sbs_js_install: function() {
    Module.sbsWakeLock = {wanted: false, sentinel: null};
    window.addEventListener('pagehide', function() { Module['_sbs_quit'](); });
  },

  // The clips the page fetches after the start (Module.sbsLaterClips): the game is told before
  // its first scene asks for one.
  sbs_js_expect_later_clips: function() {
    (Module.sbsLaterClips || []).forEach(function(name) {
      Module.ccall('sbs_expect_clip', null, ['string'], [name]);
    });
  },

  // A phone or tablet: the game then gives haptic pulses.
  sbs_js_touch_device: function() {
    return ('ontouchstart' in window) || (navigator.maxTouchPoints > 0) ? 1 : 0;
  },

  // The player's system setting for less motion (read once, when the game starts).
  sbs_js_reduced_motion: function() {
    return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
  },

  sbs_js_event: function(line) {
    var text = UTF8ToString(line);
    var object = JSON.parse(text);
    if (Module.sbsOnEvent) Module.sbsOnEvent(object, text);
    // Engine error lines are the game's own report, not the page's failure: a warning.
    else if (object.event == 'error') console.warn(text);
    else console.log(text);
  },

  sbs_js_vibrate: function(ms) {
    // Browsers refuse (and complain on the console) before the first tap; the pulse belongs to a
    // touch anyway.
    var activation = navigator.userActivation;
    if (activation && !activation.hasBeenActive) return;
    if (typeof navigator.vibrate == 'function') navigator.vibrate(ms);
  },

  // Keeps the screen on while `on`, where the Screen Wake Lock API exists (secure pages in recent
  // browsers); elsewhere, or when the browser says no, the screen may sleep as usual.
  sbs_js_wake_lock: function(on) {
    var lock = Module.sbsWakeLock;
    if (!lock) return;
    lock.wanted = !!on;
    if (!lock.wanted) {
      if (lock.sentinel) lock.sentinel.release().catch(function() {});
      lock.sentinel = null;
      return;
    }
    if (!navigator.wakeLock || document.visibilityState != 'visible') return;
    if (lock.sentinel && !lock.sentinel.released) return;
    navigator.wakeLock.request('screen').then(function(sentinel) {
      if (lock.wanted) lock.sentinel = sentinel;
      else sentinel.release().catch(function() {});
    }).catch(function() {});
  },

  sbs_js_first_frame: function() {
    if (Module.sbsOnFirstFrame) Module.sbsOnFirstFrame();
  },

  // A replay plays (1) or has played to its end (2): the page shows its banner.
  sbs_js_replay_shown: function(state) {
    if (Module.sbsOnReplay) Module.sbsOnReplay(state);
  },

  // The player shares the run that just ended: the page offers its link (Module.sbsShare).
  sbs_js_share: function(text) {
    // The page itself, without what this visit's address asked for (?autoplay=1, say).
    var link = location.origin + location.pathname + '#replay=' + UTF8ToString(text);
    if (Module.sbsShare) Module.sbsShare(link);
  },

  // Each level's best run (the highest meter at a wedding): the item sidebyside:best:SCENE holds
  // {"love": score, "replay": text}. A full or refused storage keeps nothing, and says nothing:
  // the progress notice is the page's.
  sbs_js_best_offer: function(scene, text, score) {
    var key = 'sidebyside:best:' + UTF8ToString(scene);
    try {
      var kept = JSON.parse(localStorage.getItem(key) || 'null');
      if (kept && typeof kept.love === 'number' && kept.love >= score) return;
      localStorage.setItem(key, JSON.stringify({love: score, replay: UTF8ToString(text)}));
    } catch (e) {}
  },

  sbs_js_best_has: function(scene) {
    try {
      var kept = JSON.parse(localStorage.getItem('sidebyside:best:' + UTF8ToString(scene)) || 'null');
      return kept && /^[A-Za-z0-9_-]+$/.test(kept.replay) ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  // Plays it: the page starts again on its link.
  sbs_js_best_play: function(scene) {
    try {
      var kept = JSON.parse(localStorage.getItem('sidebyside:best:' + UTF8ToString(scene)) || 'null');
      if (kept && /^[A-Za-z0-9_-]+$/.test(kept.replay)) location.hash = '#replay=' + kept.replay;
    } catch (e) {}
  },

  sbs_js_fail: function(message) {
    var text = UTF8ToString(message);
    if (Module.sbsOnFail) Module.sbsOnFail(text);
    else document.body.textContent = 'Side by Side cannot start: ' + text;
  },
});
