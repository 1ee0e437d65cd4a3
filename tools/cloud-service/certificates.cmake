# Makes the local cloud service's test certificates with openssl:
#   cmake -DOPENSSL=<openssl> -DOUT=<folder> -DNAME=<service name> -P certificates.cmake
# A CA limited by name constraints to the service name and 127.0.0.0/8
# (its key stays in this build folder), the service certificate for the
# name, a rogue certificate of the same name from the same CA, an expired
# one, and a storage certificate for the loopback addresses.
foreach(var OPENSSL OUT NAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "certificates.cmake needs -D${var}=...")
  endif()
endforeach()

set(days 36500)
set(expired_start 20000101000000Z)
set(expired_end 20010101000000Z)
set(storage_addresses "IP:127.0.0.1, IP:127.0.0.2, IP:127.0.0.3, IP:127.0.0.4, IP:127.0.0.5, IP:127.0.0.6, IP:127.0.0.7, IP:127.0.0.8, IP:127.0.0.9")

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/issued)
file(WRITE ${OUT}/index.txt "")
file(WRITE ${OUT}/serial "1000\n")
file(WRITE ${OUT}/openssl.cnf "\
[ req ]
distinguished_name = dn
[ dn ]
[ ca_ext ]
basicConstraints = critical, CA:TRUE, pathlen:0
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
nameConstraints = critical, permitted;DNS:${NAME}, permitted;IP:127.0.0.0/255.0.0.0
[ service_ext ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = DNS:${NAME}
[ storage_ext ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = ${storage_addresses}
[ ca ]
default_ca = test_ca
[ test_ca ]
database = ${OUT}/index.txt
serial = ${OUT}/serial
new_certs_dir = ${OUT}/issued
default_md = sha256
policy = any_name
unique_subject = no
email_in_dn = no
[ any_name ]
commonName = supplied
")

function(openssl)
  execute_process(COMMAND ${OPENSSL} ${ARGN} WORKING_DIRECTORY ${OUT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result)
    message(FATAL_ERROR "openssl ${ARGN} failed:\n${output}")
  endif()
endfunction()

function(make_key name)
  openssl(genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ${name}.key)
endfunction()

# issue(<name> <common name> <extensions> <validity options...>)
function(issue name common_name extensions)
  make_key(${name})
  openssl(req -new -key ${name}.key -subj "/CN=${common_name}" -config openssl.cnf -out ${name}.csr)
  openssl(ca -batch -config openssl.cnf -cert ca.pem -keyfile ca.key -in ${name}.csr -out ${name}.pem
          -extensions ${extensions} -notext ${ARGN})
  file(REMOVE ${OUT}/${name}.csr)
endfunction()

make_key(ca)
openssl(req -x509 -new -key ca.key -subj "/CN=Orvanta Local Cloud Test CA" -days ${days} -sha256
        -config openssl.cnf -extensions ca_ext -out ca.pem)
issue(service ${NAME} service_ext -days ${days})
issue(rogue ${NAME} service_ext -days ${days})
issue(expired ${NAME} service_ext -startdate ${expired_start} -enddate ${expired_end})
issue(storage "Orvanta Local Cloud Storage" storage_ext -days ${days})
