# postdb.db, the national postcode table converted at set-up (scripts/setup.d/postdb.sh),
# is copied beside the program when it exists; without it the program starts with an
# empty table. The check runs at build time, so a table made after configuring is shipped.
add_custom_command(TARGET shipped POST_BUILD
  COMMAND ${CMAKE_COMMAND}
          -DSOURCE=${CMAKE_SOURCE_DIR}/.cache/postdb/postdb.db
          -DDEST=${MILTEA_BIN_DIR}/postdb.db
          -P ${CMAKE_SOURCE_DIR}/address/postdb/ship_postdb.cmake
  VERBATIM)
