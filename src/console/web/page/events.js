// The queue of key events (and the page's resume sign) that the game takes,
// and the waits that a queued event ends.
parts.events = (() => {
  const numbers = parts.bridgeNumbers;
  const queue = [];
  const arrivals = parts.waiters();

  function queueEvent(event) {
    queue.push(event);
    arrivals.wake();
  }

  return {
    // {down, code, key, modifiers}: a key's press or release as the browser named it.
    queueKey: queueEvent,
    queueResumed() {
      queueEvent({down: false, code: '', key: '', modifiers: 0, resumed: true});
    },
    count: () => queue.length,
    flush() {
      queue.length = 0;
    },
    // The oldest event with its flags as the web console reads them.
    take() {
      const event = queue.shift();
      const flags = event.modifiers | (event.down ? numbers.press : 0) | (event.resumed ? numbers.resumed : 0);
      return {code: event.code, key: event.key, flags};
    },
    // Waits until an event is queued or wakeWaiters is called.
    next: () => arrivals.wait(),
    // As next, for at most `milliseconds`; resolves to whether it was woken.
    nextWithin: (milliseconds) => arrivals.waitAtMost(milliseconds),
    wakeWaiters: () => arrivals.wake(),
  };
})();
