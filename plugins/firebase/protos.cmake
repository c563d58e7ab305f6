# C++ for Cloud Firestore's v1 service, generated at build time from the proto files of the
# pinned npm package google-proto-files (tools/protos, installed by tools/install-deps).
find_package(Protobuf REQUIRED)
find_package(gRPC CONFIG REQUIRED)

set(BREVLO_PROTO_ROOT ${PROJECT_SOURCE_DIR}/tools/protos/node_modules/google-proto-files
    CACHE PATH "The google-proto-files package: google/firestore/v1 and its imports")
if(NOT EXISTS ${BREVLO_PROTO_ROOT}/google/firestore/v1/firestore.proto)
    message(FATAL_ERROR "Cloud Firestore's proto files are missing: run tools/install-deps "
                        "(npm ci in tools/protos).")
endif()

find_program(BREVLO_GRPC_CPP_PLUGIN grpc_cpp_plugin REQUIRED)

set(firestore_protos
    google/api/annotations google/api/client google/api/field_behavior google/api/http
    google/api/launch_stage google/api/routing google/rpc/status google/type/latlng
    google/firestore/v1/aggregation_result google/firestore/v1/bloom_filter google/firestore/v1/common
    google/firestore/v1/document google/firestore/v1/explain_stats google/firestore/v1/pipeline
    google/firestore/v1/query google/firestore/v1/query_profile google/firestore/v1/write
    google/firestore/v1/firestore)

set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(generated_sources)
set(proto_files)
foreach(proto IN LISTS firestore_protos)
    list(APPEND proto_files ${BREVLO_PROTO_ROOT}/${proto}.proto)
    list(APPEND generated_sources ${generated_dir}/${proto}.pb.cc ${generated_dir}/${proto}.pb.h)
endforeach()
list(APPEND generated_sources
    ${generated_dir}/google/firestore/v1/firestore.grpc.pb.cc ${generated_dir}/google/firestore/v1/firestore.grpc.pb.h)

# Protobuf's own well-known types come from the installed protobuf, first on the path, so that the
# generated code matches the library it links.
add_custom_command(
    OUTPUT ${generated_sources}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated_dir}
    COMMAND protobuf::protoc -I ${Protobuf_INCLUDE_DIRS} -I ${BREVLO_PROTO_ROOT}
            --cpp_out=${generated_dir} ${proto_files}
    COMMAND protobuf::protoc -I ${Protobuf_INCLUDE_DIRS} -I ${BREVLO_PROTO_ROOT}
            --grpc_out=${generated_dir} --plugin=protoc-gen-grpc=${BREVLO_GRPC_CPP_PLUGIN}
            ${BREVLO_PROTO_ROOT}/google/firestore/v1/firestore.proto
    DEPENDS ${proto_files}
    COMMENT "Generating Cloud Firestore's gRPC code"
    VERBATIM)

# Shared: the client and the tests' scripted server must register the descriptors once per process.
add_library(brevlo_firestore_protos SHARED ${generated_sources})
set_target_properties(brevlo_firestore_protos PROPERTIES
    AUTOMOC OFF WINDOWS_EXPORT_ALL_SYMBOLS ON LIBRARY_OUTPUT_DIRECTORY ${BREVLO_BIN_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${BREVLO_BIN_DIR})
# Generated code: not ours to keep free of warnings.
target_compile_options(brevlo_firestore_protos PRIVATE $<IF:$<CXX_COMPILER_ID:MSVC>,/w,-w>)
target_include_directories(brevlo_firestore_protos SYSTEM PUBLIC ${generated_dir})
target_link_libraries(brevlo_firestore_protos PUBLIC protobuf::libprotobuf gRPC::grpc++)
