# Copies the converted postcode table SOURCE to DEST when it exists and differs.
# A missing SOURCE is not an error: the program then starts with an empty table.
if(EXISTS "${SOURCE}")
  file(COPY_FILE "${SOURCE}" "${DEST}" ONLY_IF_DIFFERENT)
else()
  message(STATUS "postdb: ${SOURCE} not found; postdb.db is not shipped (run scripts/setup.sh)")
endif()
