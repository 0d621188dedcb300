# cmake -DRSVG=<rsvg-convert> -DSVG=<source> -DPNG=<picture> -P Rasterise.cmake
# Rasterises one art source at the size it gives. A source that does not rasterise leaves an empty picture and a
# warning, so the packer leaves it out instead of the whole build stopping.
execute_process(COMMAND ${RSVG} --format=png -o ${PNG} ${SVG} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(WARNING "art: ${SVG} did not rasterise: ${err}")
  file(WRITE ${PNG} "")
endif()
