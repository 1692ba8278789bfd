// The hook for tools and tests: what the page shows, as the headless
// runner's report gives it, and whether the game runs, waits or has ended.
window.nuv = {
  screen: parts.screen.text,
  attrs: parts.screen.attributes,
  status: parts.run.status,
};
