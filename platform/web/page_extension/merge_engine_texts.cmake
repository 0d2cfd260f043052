# Builds the engine's Russian catalogue as the web processes read it: the
# engine's own (ENGINE, when it is there) with the program's additions (OURS)
# where the engine has none; the engine's own translations win.
#   cmake -DMSGUNFMT=... -DMSGCAT=... -DMSGFMT=... -DENGINE=... -DOURS=... -DWORK=... -DOUT=... -P this
set(_merged "${OURS}")
if(EXISTS "${ENGINE}")
  execute_process(COMMAND "${MSGUNFMT}" "${ENGINE}" -o "${WORK}/engine.po" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${MSGCAT}" --use-first "${WORK}/engine.po" "${OURS}" -o "${WORK}/merged.po"
                  COMMAND_ERROR_IS_FATAL ANY)
  set(_merged "${WORK}/merged.po")
endif()
get_filename_component(_folder "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${_folder}")
execute_process(COMMAND "${MSGFMT}" --check-format -o "${OUT}" "${_merged}" COMMAND_ERROR_IS_FATAL ANY)
