// The game's tones as square waves through Web Audio.
parts.sound = (() => {
  const TONE_GAIN = 0.08;
  let audio = null;

  function startAudio() {
    // Browsers let a page sound only after the user has pressed a key or clicked.
    if (!audio && typeof AudioContext === 'function') audio = new AudioContext();
    if (audio && audio.state === 'suspended') audio.resume();
  }

  window.addEventListener('keydown', startAudio);
  window.addEventListener('pointerdown', startAudio);

  return {
    startTone(hertz, milliseconds) {
      if (!audio) return;
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = 'square';
      oscillator.frequency.value = hertz;
      gain.gain.value = TONE_GAIN;
      oscillator.connect(gain).connect(audio.destination);
      const start = audio.currentTime;
      oscillator.start(start);
      oscillator.stop(start + milliseconds / 1000);
    },
  };
})();
