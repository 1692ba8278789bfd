// The page beside a score server, which serves it: the seed of the day to
// play, the shared table of every player's proved games, and after a game the
// offer to send it there. Each submission is the session's recording through
// that game: the server replays it and keeps only what its replay gives (and
// a game it already holds, once). Served by a plain static host, there is no
// seed of the day to ask for, and the page shows none of this.
parts.shared = (() => {
  const sendElement = document.getElementById('nuv-send');
  const sentElement = document.getElementById('nuv-sent');
  const pickElement = document.getElementById('nuv-pick');
  let daily = null;  // {day, seed}: the server's today, once it answered
  let recording = null;  // the last game's, until it is sent
  let sentId = 0;

  const answer = async (response) => {
    const body = await response.json();
    if (!response.ok) throw new Error(body.error || response.status);
    return body;
  };

  // The best ten at the chosen difficulty, of today or of all time; each row
  // replays its game in the page.
  async function showList(id, when) {
    const {scores} = await answer(await fetch(`/api/scores?speed=${pickElement.value}${when}`));
    document.getElementById(id).replaceChildren(...scores.map((entry) => {
      const row = document.createElement('li');
      const link = document.createElement('a');
      link.href = `?replay=/games/${+entry.id}.txt`;
      link.textContent = parts.scores.entryText(entry, entry.submitted);
      row.append(link);
      if (entry.id === sentId) row.className = 'nuv-last';
      return row;
    }));
  }

  async function refresh() {
    try {
      await showList('nuv-day', `&day=${daily.day}`);
      await showList('nuv-all', '');
    } catch (error) {
      sentElement.textContent = `No shared table: ${error.message}.`;
    }
    parts.layout.fit();
  }

  sendElement.onclick = async () => {
    sendElement.blur();
    // A name the game can tell the table would refuse is not sent.
    if (parts.scores.nameRefusal()) {
      sentElement.textContent = `Not sent: ${parts.scores.nameRefusal()}.`;
      return;
    }
    sendElement.hidden = true;
    try {
      const query = encodeURIComponent(parts.scores.name());
      const response = await fetch(`/api/games?name=${query}`, {method: 'POST', body: recording});
      const {id, games} = await answer(response);
      sentId = id;
      // 200: the table held the game already (its last one is this game),
      // under the name of whoever sent it first.
      const kept = response.status === 200 && games.length ? games[games.length - 1] : null;
      sentElement.textContent = kept ? `This game is already on the table, sent by ${kept.name}`
                                     : 'Sent to the shared table.';
      recording = null;
    } catch (error) {
      sentElement.textContent = `Not sent: ${error.message}.`;
      sendElement.hidden = false;
    }
    refresh();
  };
  document.getElementById('nuv-today').onclick = () => {
    const query = new URLSearchParams(location.search);
    query.delete('replay');
    query.set('seed', daily.seed);
    location.search = query;
  };
  pickElement.onchange = refresh;
  parts.scores.keepKeys(pickElement);

  fetch('/api/daily').then(answer).then((today) => {
    daily = today;
    for (const id of ['nuv-server', 'nuv-shared']) document.getElementById(id).hidden = false;
    pickElement.value = parts.scores.shown();
    refresh();
  }, () => {});

  return {
    // A game of the session has ended: its recording may be sent.
    offer(gameRecording) {
      if (!daily) return;
      recording = gameRecording;
      sendElement.hidden = false;
      sentElement.textContent = '';
      pickElement.value = parts.scores.shown();
      refresh();
    },
  };
})();
