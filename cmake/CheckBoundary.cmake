# Fails when a core source includes a desktop backend header or reads the wall
# clock, the environment or a random generator of its own.
file(GLOB_RECURSE files ${SRC}/package/* ${SRC}/expr/* ${SRC}/script/* ${SRC}/display/* ${SRC}/image/*
     ${SRC}/media/* ${SRC}/data/* ${SRC}/app/*)
file(GLOB platform_headers ${SRC}/platform/*.h ${SRC}/platform/*.cpp)
list(APPEND files ${platform_headers})
set(bad "")
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "#include *[<\"](Q[A-Za-z]+|X11/|SDL|curl/)|(std::)?\\b(getenv|rand|srand|time)\\(|system_clock|random_device")
  foreach(l ${lines})
    string(APPEND bad "${f}: ${l}\n")
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "core boundary broken:\n${bad}")
endif()
