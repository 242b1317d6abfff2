# Copies the shipped configuration into the game folder (cmake -DSOURCE=... -DDESTINATION=... -P):
# every file as the build has it, except the machine's own settings ("local.cfg"), which are copied
# only into a game folder that has none, so that what was set there (scripts/play's high-score
# secret) stays.
set(LOCAL_FILE local.cfg)
file(MAKE_DIRECTORY ${DESTINATION})
file(COPY ${SOURCE}/ DESTINATION ${DESTINATION} PATTERN ${LOCAL_FILE} EXCLUDE)
if(NOT EXISTS ${DESTINATION}/${LOCAL_FILE} AND EXISTS ${SOURCE}/${LOCAL_FILE})
  file(COPY ${SOURCE}/${LOCAL_FILE} DESTINATION ${DESTINATION})
endif()
