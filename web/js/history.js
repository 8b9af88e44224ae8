// The browser's Back inside the game: history entries of our own stand for the Backs the game takes (the info
// page, then the level or the end screen it is over), so that Back pops one and the game steps back instead
// of the page being left; on the menu there are none and Back leaves the game as any page is left.
"use strict";

(function () {
  let app = 0;
  let wanted = 0; // how many Backs the game takes from where it is
  let held = 0; // how deep into our entries the browser is: 0 on the page's own entry
  let popsAwaited = 0; // history.go() calls of our own whose popstate is still to come

  const depthOf = (state) => (state && Number.isInteger(state.pictolockDepth) ? state.pictolockDepth : 0);

  // Brings the history in line with what the game wants, unless one of our own moves is on its way. Entries
  // are pushed as the player's tap opens what they close (a browser skips, on Back, entries a page added
  // without the player's gesture).
  function settle() {
    if (popsAwaited > 0) return;
    while (held < wanted) {
      held += 1;
      history.pushState({ pictolockDepth: held }, "");
    }
    if (held > wanted) {
      // The player left by the game's own button: its entries go, so that Back does not take them again.
      popsAwaited += 1;
      history.go(wanted - held);
      held = wanted;
    }
  }

  window.addEventListener("popstate", (event) => {
    const depth = depthOf(event.state);
    const backs = held - depth;
    held = depth;
    if (popsAwaited > 0) {
      popsAwaited -= 1;
    } else if (app) {
      // Back from our entries: the game takes each step (and says through want() what it takes next).
      for (let step = 0; step < backs && wanted > 0; step++) Module._pictolock_back(app);
    }
    // Forward onto an entry the game no longer has a step for (Forward after Back to the menu) is left again
    // at once, without a reload and without the intro.
    settle();
  });

  window.pictolockHistory = {
    // The game runs; after a reload on one of our entries it starts on the loading screen, which takes none.
    start(gameApp) {
      app = gameApp;
      held = depthOf(history.state);
      settle();
    },
    // The game says how many Backs it takes from where it is now.
    want(steps) {
      wanted = steps;
      if (app) settle();
    },
    stop() {
      app = 0;
    },
  };
})();
