// The screen in words for a screen reader, said politely and never every
// tick: the prompt that waits, the pause boxes and the help, and the status
// line when the lives, the level or the final score change. The prompt's keys
// go to the touch controls, which also ask what the screen waits for; the
// first drawing ends the loading line.
parts.reader = (() => {
  const READ_EVERY_MS = 150;
  // A prompt by its words on the screen, with the keys it takes.
  const PROMPTS = [['Difficulty level', parts.difficulties], ['Play again?', ['Y', 'N', 'Enter']]];
  // The pause's box, and the one after the player was away.
  const HELD = /Paused - (press|tap)[a-zA-Z ]* to go on/;
  const sayElement = document.getElementById('nuv-say');
  const loadingElement = document.getElementById('nuv-loading');
  let timer = 0;
  let lastSaid = '';
  let lastLives = null;  // on the status line as last read; null while there is none

  const plain = (row) => row.replace(/[^ -~]+/g, ' ').replace(/ +/g, ' ').trim();

  // The help's box: its lines from its title to its last, within its borders,
  // in the words for keys or for the touch buttons.
  function helpText(rows) {
    const first = rows.findIndex((row) => row.includes('this help'));
    if (first < 0) return '';
    const top = rows.slice(0, first).findLastIndex((row) => /\b(Keys|Buttons)\b/.test(row));
    const left = rows[top].search(/\b(Keys|Buttons)\b/);
    const right = rows[top].indexOf('\u2502', left);
    const bottom = rows.findIndex((row) => /Press any key|Tap the screen/.test(row));
    return rows.slice(top, bottom + 1).map((row) => plain(row.slice(left, right < 0 ? undefined : right)))
        .filter(Boolean).map((line) => (/[.?!]$/.test(line) ? line : `${line}.`)).join(' ');
  }

  // What the screen shows now: the prompt that waits, if any, and the box
  // of a hold (a pause's words, or the help's).
  function look() {
    const rows = parts.screen.text();
    const plainRows = rows.map(plain);
    const prompt = PROMPTS.find(([text]) => plainRows.some((row) => row.includes(text)));
    const held = HELD.exec(rows.join());
    return {rows, plainRows, prompt, held: held ? held[0] : helpText(rows), game: /Covered/.test(plainRows[24])};
  }

  function read() {
    timer = 0;
    const {rows, plainRows, prompt, held} = look();
    const words = [];
    parts.touch.showPromptKeys(prompt ? prompt[1] : parts.notices.replay() === 1 ? ['-', '+'] : []);
    const shownNow = prompt ? plainRows.filter((row) => row.startsWith('Final score') || row.includes(prompt[0])).join('. ') :
        held;
    if (shownNow !== lastSaid) {
      lastSaid = shownNow;
      if (shownNow) words.push(shownNow);
    }
    // A new game and a new level begin on a cleared screen, without the
    // status line for a moment: said then, and when a life is lost.
    const status = /Covered ([\d.]+) Score (\d+) Lives(.*)/.exec(plainRows[24]);
    const lives = status && (status[3].match(/#/g) || []).length;
    if (status && lives !== lastLives) words.push(`Covered ${status[1]} percent, score ${status[2]}, lives ${lives}`);
    lastLives = lives;
    if (words.length) sayElement.textContent = words.join('. ');
  }

  return {
    look,
    drawn() {
      loadingElement.hidden = true;
      if (!timer) timer = setTimeout(read, READ_EVERY_MS);
    },
  };
})();
