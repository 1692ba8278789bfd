// The numbers the page's script and the web console (web_console.cpp) pass each
// other, by name. page_bridge.h holds the same names with the same values, and
// a native test reads this table to hold the two together: keep one entry a
// line, `name: number,`.
parts.bridgeNumbers = Object.freeze({
  // The flags of a queued event: the browser's modifiers in the low byte,
  shift: 0x1,
  ctrl: 0x2,
  alt: 0x4,
  altGraph: 0x8,
  modifiers: 0xff,
  // a press (otherwise a release),
  press: 0x100,
  // and the page's sign that the player is back after it could not be seen.
  resumed: 0x200,
  // The parts of the recording that waits to be taken.
  recordingName: 0,
  recordingText: 1,
});
