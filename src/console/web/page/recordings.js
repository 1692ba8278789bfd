// Recordings opened on the page: picked, dropped, or fetched from the page's
// own site by address. One that arrives ends what runs: every wait of the game ends.
parts.recordings = (() => {
  const numbers = parts.bridgeNumbers;
  const pickerElement = document.getElementById('nuv-recording');
  // The picker opens from its own button, by a click or a tap; by the
  // keyboard only after a run, while no game holds the keyboard.
  const openButton = document.getElementById('nuv-open-button');
  let recording = null;  // {name, text}: opened, not yet taken by the game

  function open(name, text) {
    recording = {name, text};
    parts.events.wakeWaiters();
    parts.run.startNewRun();
  }

  async function openFile(file) {
    if (!file) return;
    try {
      open(file.name, await file.text());
    } catch (error) {
      parts.notices.say(`${file.name}: cannot be read (${error.message}).`);
    }
  }

  pickerElement.addEventListener('change', () => {
    openFile(pickerElement.files[0]);
    pickerElement.value = '';
  });
  openButton.addEventListener('click', () => {
    openButton.blur();
    pickerElement.click();
  });
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    openFile(event.dataTransfer && event.dataTransfer.files[0]);
  });

  return {
    // Whether Tab may reach the picker's button.
    offerToKeyboard(offered) {
      openButton.tabIndex = offered ? 0 : -1;
      if (!offered) openButton.blur();
    },
    // A recording the page holds itself (a row of the score table).
    open,
    // Only a recording of the page's own site: a page must not be made to
    // show, under its name, whatever another site serves.
    async fetchRecording(address) {
      const say = parts.notices.say;
      let url;
      try {
        url = new URL(address, location.href);
      } catch (error) {
        say(`?replay=${address}: not an address; no recording shown.`);
        return;
      }
      if (url.origin !== location.origin) {
        say(`?replay=${address}: only a recording of this site is shown; no recording shown.`);
        return;
      }
      try {
        const response = await fetch(url);
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
        open(address, await response.text());
      } catch (error) {
        say(`?replay=${address}: cannot be fetched (${error.message}); no recording shown.`);
      }
    },
    arrived: () => recording !== null,
    part: (part) => (part === numbers.recordingName ? recording.name : recording.text),
    drop() {
      recording = null;
    },
  };
})();
