# Install script: the Debian changelog of a package, one entry for this version, gzip -9n so that
# the bytes carry no name or time. Set before it: PW_CHANGELOG_DIR, PW_CHANGELOG_WORK, PW_VERSION,
# PW_MAINTAINER, PW_GZIP. Its date is SOURCE_DATE_EPOCH, which string(TIMESTAMP) takes when set.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${PW_CHANGELOG_WORK}/changelog" "packwright (${PW_VERSION}) unstable; urgency=medium

  * Release ${PW_VERSION}.

 -- ${PW_MAINTAINER}  ${date}
")
file(REMOVE "${PW_CHANGELOG_WORK}/changelog.gz")
execute_process(COMMAND "${PW_GZIP}" -9n "${PW_CHANGELOG_WORK}/changelog" COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL DESTINATION "${PW_CHANGELOG_DIR}" TYPE FILE FILES "${PW_CHANGELOG_WORK}/changelog.gz")
