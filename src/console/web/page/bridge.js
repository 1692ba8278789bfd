// The calls of the web console (web_console.cpp), each named as its C++ side:
// globalThis.nuvPage is all the C++ sees of the page.
globalThis.nuvPage = {
  drawCells(changes) {
    parts.screen.drawCells(changes);
    parts.reader.drawn();
  },
  showCursor: parts.screen.showCursor,
  showTitle: parts.screen.showTitle,
  unseen: parts.unseen.unseen,
  queuedEvents: parts.events.count,
  flushEvents: parts.events.flush,
  takeEvent: parts.events.take,
  waitForInput: parts.run.waitForInput,
  waitWhileUnseen: parts.unseen.whileUnseen,
  takeEscapeBehindNotice: parts.unseen.takeEscape,
  sleep: parts.run.sleep,
  sleepUntilInput: parts.run.sleepUntilInput,
  startTone: parts.sound.startTone,
  waitForNewRun: parts.run.waitForNewRun,
  say: parts.notices.say,
  showReplay: parts.notices.showReplay,
  fetchRecording: parts.recordings.fetchRecording,
  recordingArrived: parts.recordings.arrived,
  recordingPart: parts.recordings.part,
  dropRecording: parts.recordings.drop,
  startSession: parts.scores.startSession,
  sessionLine: parts.scores.sessionLine,
  endSession: parts.scores.endSession,
  gameEnded: parts.scores.gameEnded,
  typedName: parts.scores.typedName,
  keptScore: parts.scores.keptScore,
  showNameRefusal: parts.scores.showNameRefusal,
  lastInputByTouch: parts.keys.byTouch,
};
