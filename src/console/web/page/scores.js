// The page's score table: for each difficulty the ten best games, kept in
// IndexedDB of the page's origin, each with the recording that replays to it
// (its session's text through that game). The session's lines come from the
// recorder as the game is played; the panel beside the screen shows the best
// at the difficulty last played and the last game's rank, and plays any row's
// recording through the page's replay.
parts.scores = (() => {
  const listElement = document.getElementById('nuv-best');
  const headElement = document.getElementById('nuv-best-head');
  const rankElement = document.getElementById('nuv-rank');
  const nameElement = document.getElementById('nuv-name');
  let lines = null;  // the running session's recording, or null: a replay is no session
  let version = '';
  let database = null;
  let kept = [];  // the entries a rank is asked among, best first
  let session = 0;  // when the running session began: its key among the games not sent

  // What the page remembers between visits: the name, and the difficulty last played.
  const recall = (key) => {
    try {
      return localStorage.getItem(key) || '';
    } catch (error) {
      return '';
    }
  };
  const remember = (key, value) => {
    try {
      localStorage.setItem(key, value);
    } catch (error) {}
  };
  let shown = +(new URLSearchParams(location.search).get('speed') || recall('nuv-difficulty'));
  const difficulties = parts.difficulties;
  if (!(shown >= difficulties[0] && shown <= difficulties.at(-1))) shown = +difficulties[0];
  const refusalElement = document.getElementById('nuv-name-refused');
  // Whether the shared table would take the name is the game's to say, in the
  // score server's words (page_name_check.cpp); it answers by showNameRefusal.
  let refusal = '';
  const checkName = () => globalThis.Module.calledRun && globalThis.Module._nuv_check_name();
  nameElement.value = recall('nuv-name');
  nameElement.addEventListener('input', () => {
    remember('nuv-name', nameElement.value);
    checkName();
  });
  // The name as an entry keeps it: no control byte gets in, and a refused name gives the default.
  const name = () => (refusal ? '' : nameElement.value.replace(/[\0-\x1f\x7f]/g, '').trim()) || 'player';
  // Keys typed into a field of the page are not the game's; Enter or ESC hand the keys back.
  function keepKeys(element) {
    for (const type of ['keydown', 'keyup']) {
      element.addEventListener(type, (event) => {
        event.stopPropagation();
        if (type === 'keydown' && (event.key === 'Enter' || event.key === 'Escape')) element.blur();
      });
    }
  }
  keepKeys(nameElement);

  // A row's words, in the page's table and the shared one alike.
  const entryText = (entry, date) => `${entry.score}  L${entry.level}  ${entry.covered}%  ${entry.name}  ${date.slice(0, 10)}`;

  const settled = (request) => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });

  // The store 'tables': each difficulty's entries, best first, under its
  // number; and 'unsent': the recordings that the shared table could not be
  // reached with, under their session's key, to be offered at the next visit.
  function open() {
    if (!database) {
      const request = indexedDB.open('nuv-scores', 2);
      request.onupgradeneeded = (event) => {
        if (!event.oldVersion) request.result.createObjectStore('tables');
        request.result.createObjectStore('unsent');
      };
      database = settled(request);
      database.catch(() => (database = null));
    }
    return database;
  }

  // The table of a difficulty, changed by `change` (which returns the new one)
  // in the same transaction: read, merge and write are one step that another
  // tab's game cannot come between. Resolves once it is on the disk.
  async function table(difficulty, change, name = 'tables') {
    const transaction = (await open()).transaction(name, change ? 'readwrite' : 'readonly');
    const store = transaction.objectStore(name);
    let entries = (await settled(difficulty === undefined ? store.getAll() : store.get(difficulty))) || [];
    if (change) {
      entries = change(entries);
      entries === undefined ? store.delete(difficulty) : store.put(entries, difficulty);
    }
    await new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = transaction.onabort = () => reject(transaction.error);
    });
    return entries;
  }

  function showTable(entries, last) {
    headElement.textContent = `Best at difficulty ${shown}`;
    listElement.replaceChildren(...entries.map((entry, index) => {
      const row = document.createElement('li');
      const play = document.createElement('button');
      play.textContent = '\u25b6';
      play.title = 'Watch this game';
      play.onclick = () => {
        play.blur();
        parts.recordings.open(`the game of rank ${index + 1} at difficulty ${shown} (game ${entry.game} of its session)`,
                              entry.recording);
      };
      row.append(play, ` ${entryText(entry, entry.date)}`);
      row.title = `${entry.date} UTC, ${entry.version}, game ${entry.game} of its session`;
      if (entry === last) row.className = 'nuv-last';
      return row;
    }));
    // A wider table may no longer fit beside the screen.
    parts.layout.fit();
  }

  async function refresh() {
    try {
      showTable(await table(shown));
    } catch (error) {
      headElement.textContent = `No score table: ${error.message || error}`;
    }
  }

  async function enter(difficulty, entry) {
    let rank = 0;
    try {
      const entries = await table(difficulty, (entries) => {
        // Ranked by the game's own rule (page_score_rank.cpp), which reads the kept scores by keptScore.
        kept = entries;
        rank = globalThis.Module._nuv_score_rank(entries.length, entry.score);
        if (rank) entries.splice(rank - 1, 0, entry);
        return entries.slice(0, parts.bridgeNumbers.bestKept);
      });
      if (difficulty !== shown) return;
      showTable(entries, entry);
      rankElement.textContent = rank ? `Your game: rank ${rank}.` : 'Your game is not among the ten best.';
      parts.shared.tell();
    } catch (error) {
      parts.notices.say(`The score was not kept: ${error.message || error}.`);
    }
  }

  refresh();

  return {
    name,
    recall,
    remember,
    rank: () => rankElement.textContent,
    // The recording of a session that could not be sent, kept (or, as
    // undefined, let go) under the session's key; and all that are kept.
    unsent: (key, recording) => table(key, () => recording && {key, recording}, 'unsent').catch(() => {}),
    allUnsent: () => table(undefined, undefined, 'unsent').catch(() => []),
    nameRefusal: () => refusal,
    typedName: () => nameElement.value,
    keptScore: (index) => kept[index].score,
    showNameRefusal(words) {
      refusal = words;
      refusalElement.textContent = words && `Not for the shared table: ${words}.`;
    },
    entryText,
    keepKeys,
    shown: () => shown,
    startSession(versionLine) {
      lines = [];
      session = Date.now();
      version = versionLine;
      checkName();
    },
    sessionLine: (line) => lines && lines.push(line),
    endSession() {
      lines = null;
    },
    gameEnded(game, difficulty, score, level, covered) {
      if (!lines) return;
      shown = difficulty;
      remember('nuv-difficulty', difficulty);
      rankElement.textContent = '';
      parts.shared.tell();
      const date = new Date().toISOString().slice(0, 19).replace('T', ' ');
      const recording = lines.join('\n') + '\n';
      enter(difficulty, {score, level, covered, date, name: name(), version, game, recording});
      parts.shared.offer(recording, session);
    },
  };
})();
