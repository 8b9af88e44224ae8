// A phone held sideways: the game is drawn upright only, so the page asks the player to turn the phone and
// pauses the game behind its notice. Tablets and desktop windows keep the letterboxed game.
"use strict";

(function () {
  // The one test of a phone held sideways: a touch screen, wider than tall, and too short for the game's
  // buttons and text to be read letterboxed (a phone's landscape height is 320 to 430 CSS px, a small
  // tablet's over 700).
  const sidewaysPhone = window.matchMedia("(orientation: landscape) and (pointer: coarse) and (max-height: 540px)");
  const notice = document.getElementById("turn-phone");
  let app = 0;

  function follow() {
    const sideways = sidewaysPhone.matches;
    notice.hidden = !sideways;
    if (app) Module._pictolock_setCovered(app, sideways ? 1 : 0);
  }

  sidewaysPhone.addEventListener("change", follow);
  follow();

  window.pictolockSideways = {
    // The game is running: it is paused at once if the phone is held sideways already.
    start(gameApp) {
      app = gameApp;
      follow();
    },
    stop() {
      app = 0;
    },
  };
})();
