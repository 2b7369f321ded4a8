// Where the packed data sits in the page's file system; the game reads these as on desktop.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['KEELHART_ASSETS'] = '/assets';
  ENV['KEELHART_LEVELS_DIR'] = '/levels';
});
