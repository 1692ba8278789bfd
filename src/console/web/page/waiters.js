// The hand-off of every wait of the page: a wait is a promise that one of the
// page's events (a key, a recording, the player's return) resolves, and
// whichever event comes ends every wait then pending.
parts.Waiters = class {
  #pending = [];

  wait() {
    return new Promise((resolve) => this.#pending.push(resolve));
  }

  // As wait, but for at most `milliseconds`: resolves to true when woken, to
  // false when the time ran out first.
  waitAtMost(milliseconds) {
    return new Promise((resolve) => {
      const wakeUp = () => {
        clearTimeout(timer);
        resolve(true);
      };
      const timer = setTimeout(() => {
        this.#pending = this.#pending.filter((waiter) => waiter !== wakeUp);
        resolve(false);
      }, milliseconds);
      this.#pending.push(wakeUp);
    });
  }

  wake() {
    const pending = this.#pending;
    this.#pending = [];
    for (const resolve of pending) resolve();
  }
};

parts.delay = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));
