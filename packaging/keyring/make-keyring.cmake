# cmake -DGPG=<gpg> -DKEY=<public key file> -DKEYRING=<output> -P make-keyring.cmake
# Writes the key as a binary OpenPGP keyring: armor is removed, binary input passes through. Refuses
# a file that holds no public key, or any secret key (it would be published with the package).
cmake_minimum_required(VERSION 3.25)
set(home "${KEYRING}.gnupg")
file(REMOVE_RECURSE "${home}")
file(MAKE_DIRECTORY "${home}")
file(CHMOD "${home}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(gpg "${GPG}" --batch --no-options --homedir "${home}")

execute_process(COMMAND ${gpg} --yes --output "${KEYRING}.new" --dearmor "${KEY}"
  RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  message(FATAL_ERROR "gpg cannot read ${KEY}: ${error}")
endif()
execute_process(COMMAND ${gpg} --with-colons --show-keys "${KEYRING}.new"
  RESULT_VARIABLE failed OUTPUT_VARIABLE listing ERROR_VARIABLE error)
file(REMOVE_RECURSE "${home}")
if(listing MATCHES "(^|\n)(sec|ssb):")
  file(REMOVE "${KEYRING}.new")
  message(FATAL_ERROR "${KEY} holds a secret key; give the public key alone (gpg --export)")
endif()
if(failed OR NOT listing MATCHES "(^|\n)pub:")
  file(REMOVE "${KEYRING}.new")
  message(FATAL_ERROR "${KEY} holds no OpenPGP public key: ${error}")
endif()
file(RENAME "${KEYRING}.new" "${KEYRING}")
