// The program's run as the page sees it: running, waiting for a key, or
// ended; its sleeps and waits, which hold while the page holds; and the wait
// after a run for the key that starts the next.
parts.run = (() => {
  const newRun = parts.waiters();
  let status = 'running';

  return {
    status: () => status,
    // A key released after the end, or a recording opened, starts the next run.
    startNewRun: () => newRun.wake(),
    async waitForInput() {
      status = 'waiting';
      while (parts.events.count() === 0 && !parts.recordings.arrived() && !parts.unseen.escaped()) {
        await parts.events.next();
      }
      await parts.unseen.whileUnseen();
      status = 'running';
    },
    async sleep(milliseconds) {
      await parts.delay(milliseconds);
      await parts.unseen.whileUnseen();
    },
    // Sleeps as sleep does, but ends as soon as an event is queued; then
    // resolves to the milliseconds still left, otherwise to 0.
    async sleepUntilInput(milliseconds) {
      const start = performance.now();
      let woken = parts.events.count() > 0 || parts.recordings.arrived();
      if (!woken) woken = await parts.events.nextWithin(milliseconds);
      const left = woken ? Math.max(0, Math.ceil(milliseconds - (performance.now() - start))) : 0;
      await parts.unseen.whileUnseen();
      return left;
    },
    async waitForNewRun(afterReplay) {
      status = 'ended';
      parts.unseen.forgetEscape();
      parts.keys.forgetNewRunKeys();
      const goesOn = afterReplay && parts.keys.carryOver();
      parts.notices.note(afterReplay ? 'The recording has ended. Press any key to play.' :
                                       'NUV has ended. Press any key to play again.');
      parts.layout.fit();
      parts.recordings.offerToKeyboard(true);
      if (!parts.recordings.arrived() && !goesOn) await newRun.wait();
      parts.recordings.offerToKeyboard(false);
      parts.notices.note(null);
      parts.events.flush();
      parts.keys.forgetPresses();
      status = 'running';
      parts.layout.fit();
    },
  };
})();
