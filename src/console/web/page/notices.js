// The lines the page shows around the screen: the notice over it while the
// game holds, the line of a replay's state and the note below it, and the
// messages below those.
parts.notices = (() => {
  const noticeElement = document.getElementById('nuv-notice');
  const noteElement = document.getElementById('nuv-note');
  const messagesElement = document.getElementById('nuv-messages');
  const replayElement = document.getElementById('nuv-replay');
  let replay = 0;

  // On touch a line names the tap that goes on, not a key.
  function show(element, text) {
    if (text !== null) {
      const touch = parts.touch && parts.touch.shown();
      element.textContent = touch ? text.replace('Press any key', 'Tap the screen').replace('press a key', 'tap the screen') : text;
    }
    element.hidden = text === null;
  }

  return {
    // The notice over the screen, or none for null.
    unseenNotice: (text) => show(noticeElement, text),
    // The note below the screen, or none for null; the caller fits the page.
    note: (text) => show(noteElement, text),
    // The replay's line: its pace (2 to the paceStep), paused, or at its end.
    showReplay(shown, paceStep, paused, atEnd) {
      replay = shown && 1 + atEnd;
      const pace = paceStep < 0 ? `1/${2 ** -paceStep}` : `${2 ** paceStep}`;
      show(replayElement, !shown ? null : atEnd ? 'Replay at its end: press a key to go on.' :
          `Replay at ${pace}\u00d7 pace${paused ? ': paused' : ''}.`);
      parts.layout.fit();
    },
    // 1 while a replay plays, 2 at its end, else 0.
    replay: () => replay,
    // A message kept below the screen for as long as the page is open.
    say(text) {
      const line = document.createElement('p');
      line.textContent = text;
      messagesElement.appendChild(line);
      messagesElement.hidden = false;
      parts.layout.fit();
    },
  };
})();
