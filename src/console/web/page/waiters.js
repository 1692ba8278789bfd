// The hand-off of every wait of the page: a wait is a promise that one of the
// page's events (a key, a recording, the player's return) resolves, and
// whichever event comes ends every wait then pending.
parts.waiters = () => {
  let pending = [];

  return {
    wait() {
      return new Promise((resolve) => pending.push(resolve));
    },
    // As wait, but for at most `milliseconds`: resolves to true when woken, to
    // false when the time ran out first.
    waitAtMost(milliseconds) {
      return new Promise((resolve) => {
        const wakeUp = () => {
          clearTimeout(timer);
          resolve(true);
        };
        const timer = setTimeout(() => {
          pending = pending.filter((waiter) => waiter !== wakeUp);
          resolve(false);
        }, milliseconds);
        pending.push(wakeUp);
      });
    },
    wake() {
      const woken = pending;
      pending = [];
      for (const resolve of woken) resolve();
    },
  };
};

parts.delay = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));
