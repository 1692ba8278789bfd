// The page beside a score server, which serves it: the seed of the day to
// play, the shared table of every player's proved games, and after a game the
// offer to send it there. Each submission is the session's recording through
// that game: the server replays it and keeps only what its replay gives (and
// a game it already holds, once). The page learns whether a server serves it
// from server.json, which the build ships saying no and the server answers
// with its own: a plain static host is asked for nothing that is not there,
// and the page shows none of this.
parts.shared = (() => {
  const element = (id) => document.getElementById(id);
  const sendElement = element('nuv-send');
  const sentElement = element('nuv-sent');
  const pickElement = element('nuv-pick');
  const stateElement = element('nuv-state');
  const knownElement = element('nuv-known');
  let daily = null;  // {day, seed}: the server's today, once it answered
  let offered = null;  // {key, recording}: the game that may be sent, until it is
  let tries = 0;  // sends of the offered game that failed
  let sent = {};  // the game last sent, as the table keeps it
  let words = '';  // its rank on the shared table, in words

  // A refusal is final; a failure of the network, the server (5xx) or its
  // rate (429) is passing, and the game is kept to be sent again.
  const answer = async (response) => {
    const body = await response.json().catch(() => ({}));
    if (!response.ok) {
      throw Object.assign(new Error(body.error || `HTTP ${response.status}`),
                          {final: response.status < 500 && response.status !== 429});
    }
    return body;
  };
  const ask = async (path, options) => answer(await fetch(path, options));

  // The ranks in words, below the screen where the tables are not beside it.
  const tell = () => parts.panel.tell(`${parts.scores.rank()} ${words}`.trim());

  // The best ten at the chosen difficulty, of today and of all time; each row
  // replays its game in the page. The rows go while others load, so that no
  // row shows under another difficulty, and a table that cannot be loaded says so.
  async function refresh() {
    const speed = pickElement.value;
    const lists = [element('nuv-day'), element('nuv-all')];
    for (const list of lists) list.replaceChildren();
    stateElement.textContent = 'Loading\u2026';
    try {
      const tables = await Promise.all([`&day=${daily.day}`, ''].map((when) => ask(`/api/scores?speed=${speed}${when}`)));
      if (speed !== pickElement.value) return;
      const ranks = tables.map(({scores}, index) => {
        lists[index].replaceChildren(...scores.map((entry) => {
          const row = document.createElement('li');
          const link = document.createElement('a');
          link.href = `?replay=/games/${+entry.id}.txt`;
          link.textContent = parts.scores.entryText(entry, entry.submitted);
          row.append(link);
          if (entry.id === sent.id) row.className = 'nuv-last';
          return row;
        }));
        return 1 + scores.findIndex((entry) => entry.id === sent.id && entry.game === sent.game);
      });
      stateElement.textContent = '';
      const found = ranks.map((rank, index) => rank && `rank ${rank} ${index ? 'of all time' : 'today'}`).filter(Boolean);
      words = found.length ? `Shared table: ${found.join(', ')}.` : '';
    } catch (error) {
      if (speed === pickElement.value) stateElement.textContent = `The shared table could not be loaded: ${error.message}.`;
    }
    tell();
    parts.layout.fit();
  }

  sendElement.onclick = async () => {
    sendElement.blur();
    // A name the game can tell the table would refuse is not sent.
    if (parts.scores.nameRefusal()) {
      sentElement.textContent = `Not sent: ${parts.scores.nameRefusal()}.`;
      return;
    }
    const game = offered;
    sendElement.hidden = true;
    sentElement.textContent = tries ? `Sending again (try ${tries + 1})\u2026` : 'Sending\u2026';
    try {
      const response = await fetch(`/api/games?name=${encodeURIComponent(parts.scores.name())}`,
                                   {method: 'POST', body: game.recording});
      const {id, games} = await answer(response);
      // 200: the table held the game already (its last one is this game),
      // under the name of whoever sent it first.
      sent = {id, ...games.at(-1)};
      sentElement.textContent = response.status === 200 && games.length ?
          `This game is already on the table, sent by ${sent.name}` : 'Sent to the shared table.';
      offered = null;
      tries = 0;
      parts.scores.unsent(game.key);
    } catch (error) {
      // Said until the player sends again or the next game ends.
      tries += !error.final;
      sentElement.textContent = `Not sent: ${error.message}.${tries > 1 && !error.final ? ` (${tries} tries)` : ''}`;
      parts.scores.unsent(game.key, !error.final && game.recording);
      sendElement.hidden = false;
    }
    refresh();
  };

  // Plays the seed, or without one a random game.
  const play = (seed) => {
    const query = new URLSearchParams(location.search);
    query.delete('replay');
    query.delete('seed');
    if (seed !== undefined) query.set('seed', seed);
    location.search = query;
  };
  // The server is not there: said, with the last seed of the day it gave and a random game to play.
  function unreachable(error) {
    let known = null;
    try {
      known = JSON.parse(parts.scores.recall('nuv-daily'));
    } catch (error) {}
    element('nuv-away').textContent = `The score server cannot be reached: ${error.message}.`;
    knownElement.hidden = !known;
    if (known) {
      knownElement.textContent = `Play the seed of ${known.day}`;
      knownElement.onclick = () => play(known.seed);
    }
    element('nuv-today').hidden = !daily;
    element('nuv-gone').hidden = false;
    element('nuv-server').hidden = false;
    parts.layout.fit();
  }
  element('nuv-random').onclick = () => play();
  element('nuv-today').onclick = () => ask('/api/daily').then((today) => play(today.seed), unreachable);
  pickElement.onchange = refresh;
  parts.scores.keepKeys(pickElement);

  ask('server.json').then(({server}) => server && ask('/api/daily').then(async (today) => {
    daily = today;
    parts.scores.remember('nuv-daily', JSON.stringify(today));
    for (const id of ['nuv-server', 'nuv-shared']) element(id).hidden = false;
    pickElement.value = parts.scores.shown();
    refresh();
    // A game of an earlier visit that could not be sent is offered again.
    const [waiting] = await parts.scores.allUnsent();
    if (waiting && !offered) {
      offered = waiting;
      sendElement.hidden = false;
      sentElement.textContent = 'A game of an earlier visit was not sent.';
    }
  }, unreachable), () => {});

  return {
    tell,
    // A game of the session has ended: its recording may be sent.
    offer(recording, key) {
      if (!daily) return;
      offered = {key, recording};
      tries = 0;
      words = '';
      sendElement.hidden = false;
      sentElement.textContent = '';
      pickElement.value = parts.scores.shown();
      refresh();
    },
  };
})();
