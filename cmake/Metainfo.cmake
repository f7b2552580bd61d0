# Writes the AppStream metadata OUT from its template IN. SCREENSHOT_URL is
# where the screenshot is published; without one the <screenshots> element is
# left out, so that nothing we ship points at an address nobody holds.
#   cmake -DIN=... -DOUT=... [-DSCREENSHOT_URL=...] -P Metainfo.cmake
file(READ ${IN} text)
if(SCREENSHOT_URL)
  string(REPLACE "&" "&amp;" url "${SCREENSHOT_URL}")
  string(REPLACE "<" "&lt;" url "${url}")
  string(REPLACE "@ORVENTILA_SCREENSHOT_URL@" "${url}" text "${text}")
else()
  string(REGEX REPLACE "[ ]*<screenshots>.*</screenshots>\n" "" text "${text}")
endif()
file(WRITE ${OUT} "${text}")
