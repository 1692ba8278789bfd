// The page unseen: while it is hidden, too small to be legible or covered by
// the score tables, every wait
// of the game waits behind a notice, so that the game never runs unseen; ESC
// typed behind the notice ends the program, as it does in play.
parts.unseen = (() => {
  const releases = parts.waiters();
  let wasUnseen = false;  // the page was unseen when last looked at
  let escaped = false;  // ESC typed behind the notice, not yet taken by the game

  function unseen() {
    return document.visibilityState === 'hidden' || parts.layout.tooSmall() || parts.panel.covers();
  }

  // Shows or takes away the notice as the page is now.
  function update() {
    if (document.visibilityState === 'hidden') {
      parts.notices.unseenNotice('NUV holds while this page is hidden.');
    } else if (parts.layout.tooSmall() && parts.touch.upright()) {
      parts.notices.unseenNotice('Turn the phone sideways to play NUV: held upright it is too narrow for NUV\'s 80 \u00d7 25 screen.');
    } else if (parts.layout.tooSmall()) {
      // A phone's window is its screen: what helps there is another screen.
      parts.notices.unseenNotice(`This ${parts.touch.shown() ? 'screen' : 'window'} is too small to show NUV's 80 \u00d7 25 ` +
          `screen legibly: ${parts.touch.shown() ? 'play on a larger one' : 'make it larger, or zoom out, to go on'}.`);
    } else {
      parts.notices.unseenNotice(null);
    }
    if (unseen()) {
      wasUnseen = true;
      return;
    }
    // The player is back: in a game the hold layer waits behind its notice
    // for a key before anything moves. A prompt moves nothing meanwhile, and
    // after a run has ended there is no game: the next key acts as it would.
    const {game, prompt} = parts.reader.look();
    if (wasUnseen && parts.run.status() !== 'ended' && game && !prompt) parts.events.queueResumed();
    wasUnseen = false;
    releases.wake();
  }

  document.addEventListener('visibilitychange', update);

  return {
    unseen,
    update,
    escaped: () => escaped,
    escapeBehindNotice() {
      escaped = true;
      releases.wake();
      parts.events.wakeWaiters();
    },
    takeEscape() {
      const was = escaped;
      escaped = false;
      return was;
    },
    forgetEscape() {
      escaped = false;
    },
    async whileUnseen() {
      while (unseen() && !escaped) await releases.wait();
    },
  };
})();
