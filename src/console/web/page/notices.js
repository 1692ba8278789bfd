// The lines the page shows around the screen: the notice over it while the
// game holds, the note below it after a run, and the messages below that.
parts.notices = (() => {
  const noticeElement = document.getElementById('nuv-notice');
  const noteElement = document.getElementById('nuv-note');
  const messagesElement = document.getElementById('nuv-messages');

  return {
    // The notice over the screen, or none for null.
    holdNotice(text) {
      if (text !== null) noticeElement.textContent = text;
      noticeElement.hidden = text === null;
    },
    // The note below the screen, or none for null; the caller fits the page.
    note(text) {
      if (text !== null) noteElement.textContent = text;
      noteElement.hidden = text === null;
    },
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
