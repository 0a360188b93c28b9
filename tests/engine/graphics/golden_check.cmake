# Runs render_demo and compares its panel PNG byte for byte with the committed
# reference. -DDEMO=<tool> -DGOLDEN=<png> -DOUT=<png> [-DARGS=<extra options>]
separate_arguments(extra UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${DEMO} --out ${OUT} ${extra} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "render_demo failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${GOLDEN} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  file(SHA256 ${OUT} got)
  file(SHA256 ${GOLDEN} want)
  message(FATAL_ERROR "panel differs from ${GOLDEN}: got ${got}, want ${want}; new frame in ${OUT}")
endif()
